# The toolchain of the `platform` presets: builds for the line of the platform table (platforms) that
# SCROLLER_PLATFORM names, Linux on its processor with Debian's cross compiler for it
# (platform_linux.cmake), Windows with mingw-w64's (platform_windows.cmake), or WASI with clang
# (platform_wasi.cmake). Sets SCROLLER_PROCESSOR, SCROLLER_TAG, SCROLLER_SHIPS and SCROLLER_RUNNER
# from that line.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SCROLLER_PLATFORM)
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake) # SCROLLER_PLATFORM is one: CMakeLists.txt checks it
foreach(field IN ITEMS processor tag ships runner)
    string(TOUPPER ${field} name)
    set(SCROLLER_${name} "${platform_${SCROLLER_PLATFORM}_${field}}")
endforeach()
string(REGEX REPLACE "-.*" "" system "${SCROLLER_PLATFORM}")
include(${CMAKE_CURRENT_LIST_DIR}/platform_${system}.cmake)
