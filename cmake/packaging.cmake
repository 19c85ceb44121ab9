# `cpack` makes a Debian package of the Linux build (and `cpack -G RPM` an RPM package), a tarball of
# the static Linux build, a zip of scroller.exe from a Windows build, and a tarball of scroller.wasm
# from a WASI one. Each carries the license, and every file time in them is the release's date
# (cpack_project.cmake).
set(CPACK_PACKAGE_VENDOR "${SCROLLER_AUTHORS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "A small console program that plays one built-in text as a horizontal
scroller on a single line of the terminal, one character every ${figure_pause_ms} ms.")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/sorted_archives.cmake)
set(CPACK_SCROLLER_RELEASE_EPOCH ${release_epoch})
set(CPACK_SCROLLER_BINARY_DIR ${PROJECT_BINARY_DIR})

# A build's processor as the RPM packages, the static tarballs and the zips name it: its platform's
# (cmake/platform.cmake), else this machine's.
if(NOT SCROLLER_TAG)
    set(SCROLLER_TAG ${CMAKE_SYSTEM_PROCESSOR})
endif()

if(WIN32)
    set(CPACK_GENERATOR ZIP) # of what an install puts down: scroller.exe as it was built, and the license
    set(CPACK_SYSTEM_NAME ${SCROLLER_TAG})
elseif(WASI)
    # For every other system, through a WASI runtime: a tarball of what an install puts down,
    # scroller.wasm as it was built, its manual and the license, in one folder.
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${SCROLLER_TAG}-wasi)
elseif(SCROLLER_STATIC)
    # For any Linux of this processor: a tarball of what an install puts down, the program, its manual
    # and the license, in one folder.
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${SCROLLER_TAG})
    set(CPACK_STRIP_FILES ON)
else()
    # The packages its platform ships (DEB, RPM, both or neither), else a Debian package.
    set(CPACK_GENERATOR DEB)
    if(DEFINED SCROLLER_SHIPS)
        set(CPACK_GENERATOR "")
        foreach(kind IN ITEMS deb rpm)
            if(kind IN_LIST SCROLLER_SHIPS)
                string(TOUPPER ${kind} generator)
                list(APPEND CPACK_GENERATOR ${generator})
            endif()
        endforeach()
    endif()
    # The program and its manual, and Debian's own copyright file and changelog, which a plain
    # install leaves out; not the plain LICENSE, which Debian's copyright file stands for.
    set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
                                     "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # scroller_<version>_<architecture>.deb
    if(SCROLLER_PROCESSOR)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SCROLLER_PROCESSOR}) # rather than this machine's
        execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT SCROLLER_PROCESSOR STREQUAL native) # whose dependencies cpack_project.cmake reads
            set(CPACK_SCROLLER_FOREIGN_ARCH ${SCROLLER_PROCESSOR})
            set(CPACK_SCROLLER_LIBRARY_ROOT ${SCROLLER_LIBRARY_ROOT})
        endif()
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends worked out by dpkg-shlibdeps
    # Whoever signed the top entry of doc/changelog: whoever publishes a release writes its entry.
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${release_maintainer}")

    # `cpack -G RPM` makes the RPM package, for Fedora, openSUSE and their kin, of the same build: the
    # program, its manual and the plain license (cpack_project.cmake picks the components). What it
    # requires is found by rpm from the program itself: the C library.
    set(CPACK_RPM_FILE_NAME RPM-DEFAULT) # scroller-<version>-1.<architecture>.rpm
    set(CPACK_RPM_PACKAGE_LICENSE MIT)
    set(CPACK_RPM_PACKAGE_GROUP Amusements/Graphics)
    set(CPACK_RPM_PACKAGE_URL https://example.org/scroller) # a placeholder
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${SCROLLER_TAG})
    # The top entry of doc/changelog in RPM's form: "* Sun Dec 13 2026 <maintainer> - <version>-1",
    # then its items, each "- ...". Its date and maintainer as release_date.cmake reads them.
    file(STRINGS ${PROJECT_SOURCE_DIR}/doc/changelog changelog)
    set(rpm_changelog "* ${release_rpm_date} ${release_maintainer} - ${PROJECT_VERSION}-1\n")
    foreach(line IN LISTS changelog)
        if(line MATCHES "^ -- ")
            break()
        endif()
        string(REGEX REPLACE "^  [*] " "- " line "${line}")
        string(REGEX REPLACE "^    " "  " line "${line}")
        if(line MATCHES "^[- ] ")
            string(APPEND rpm_changelog "${line}\n")
        endif()
    endforeach()
    file(WRITE ${PROJECT_BINARY_DIR}/rpm_changelog "${rpm_changelog}")
    set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm_changelog)
    # The same bytes from every build: the release's date for every time, no build host, and none of
    # the host's own post-install steps, which know nothing of a cross-built program.
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
    set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_DEBIAN_PACKAGE_MAINTAINER}
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define __os_install_post %{nil}
%define debug_package %{nil}")
endif()

# What cpack makes of this build, for the tests (CPack's module takes CPACK_GENERATOR over).
set(SCROLLER_PACKAGE_GENERATORS ${CPACK_GENERATOR})
include(CPack)
