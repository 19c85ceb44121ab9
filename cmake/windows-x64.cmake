# 64-bit Windows (Debian package g++-mingw-w64-x86-64): the same sources, built to run under Wine
# on this 64-bit-only machine. Wine keeps its state in the build tree, stays quiet, and is not
# offered its .NET and HTML add-ons, which it would otherwise ask to download.
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                      WINEDLLOVERRIDES=mscoree,mshtml= wine)
