# `cpack` makes a Debian package of the Linux build, and a zip of scroller.exe from a Windows build.
# Both carry the license, and every file time in them is the release's date (source_date_epoch.cmake).
set(CPACK_PACKAGE_VENDOR "${SCROLLER_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "A small console program that plays one built-in text as a horizontal
scroller on a single line of the terminal, one character every 100 ms.")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
set(CPACK_SCROLLER_RELEASE_EPOCH ${release_epoch})

if(WIN32)
    set(CPACK_GENERATOR ZIP) # of what an install puts down: scroller.exe as it was built, and the license
else()
    set(CPACK_GENERATOR DEB)
    # The program and its manual, and Debian's own copyright file and changelog, which a plain
    # install leaves out; not the plain LICENSE, which Debian's copyright file stands for.
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
                                     "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # scroller_<version>_<architecture>.deb
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64) # rather than this machine's
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends worked out by dpkg-shlibdeps
    # The default address is a placeholder: whoever publishes the package sets their own.
    set(SCROLLER_MAINTAINER_EMAIL scroller@example.org CACHE STRING
        "Contact address in the Debian package's Maintainer field (the default is a placeholder)")
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR} <${SCROLLER_MAINTAINER_EMAIL}>")
endif()

# CPack's source generator (`make package_source`) packs the source tree with neither a build tree,
# the release directory nor .git: in a clean checkout, the files git tracks. The release's own
# tarball, the same bytes wherever it is made, comes from scripts/release.sh.
string(REGEX REPLACE "([.+*?()|{}$])" "[\\1]" source_dir "${PROJECT_SOURCE_DIR}") # as a pattern
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "^${source_dir}/(build|dist|[.]git)/")

include(CPack)
