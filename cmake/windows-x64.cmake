# 64-bit Windows (Debian package g++-mingw-w64-x86-64): the same sources, for the 64-bit zip.
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
