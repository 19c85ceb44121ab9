# WASI on the processor clang calls SCROLLER_PROCESSOR (wasm32), built with Debian's clang and lld
# for the target <processor>-wasi, with Debian's wasi-libc and its C++ library and builtins for it
# (scripts/build-root.list). Its program, scroller.wasm, is run by a WASI runtime, in the tests Node's
# (tests/wasi).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}) # Platform/WASI.cmake
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR ${SCROLLER_PROCESSOR})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${SCROLLER_PROCESSOR}-wasi)
set(CMAKE_CXX_COMPILER_TARGET ${SCROLLER_PROCESSOR}-wasi)
# LLVM's archiver, which indexes wasm32 objects, as wasm-ld needs them.
set(CMAKE_AR llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB llvm-ranlib CACHE FILEPATH "")
