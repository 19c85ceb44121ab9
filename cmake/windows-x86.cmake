# 32-bit Windows, the program's home platform (Debian package g++-mingw-w64-i686). Its tests run
# under 32-bit Wine (scripts/install-wine32.sh), which keeps its state in the build tree, stays
# quiet, and is not offered its .NET and HTML add-ons, which it would otherwise ask to download.
set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                      WINEDLLOVERRIDES=mscoree,mshtml= wine)
