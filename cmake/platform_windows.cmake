# Windows on the processor mingw-w64 calls SCROLLER_PROCESSOR (i686, x86_64), built with Debian's
# mingw-w64 cross compiler for it (package g++-mingw-w64-<processor>, _ as -).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${SCROLLER_PROCESSOR})
set(MINGW_TRIPLE ${SCROLLER_PROCESSOR}-w64-mingw32)
# The POSIX-thread variants, whose C++ library has the std::mutex GoogleTest needs.
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ run time and libgcc go inside each .exe, so it runs where only Windows' own DLLs are.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
