# `cpack` makes a Debian package of the Linux build, and a zip of scroller.exe from a Windows build.
set(CPACK_PACKAGE_CONTACT "scroller maintainers <scroller@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "A small console program that plays one built-in text as a horizontal
scroller on a single line of the terminal, one character every 100 ms.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # scroller_<version>_<architecture>.deb
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # Depends worked out by dpkg-shlibdeps
endif()

include(CPack)
