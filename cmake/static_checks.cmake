# With SCROLLER_STATIC_CHECKS on, clang-tidy (configured by .clang-tidy) and cppcheck check every
# source of the project as it compiles, and any finding fails the build.
option(SCROLLER_STATIC_CHECKS "Run clang-tidy and cppcheck on every source as it compiles" OFF)
if(NOT SCROLLER_STATIC_CHECKS)
    return()
endif()

find_program(CLANG_TIDY clang-tidy REQUIRED)
set(CMAKE_CXX_CLANG_TIDY ${CLANG_TIDY})
if(MINGW)
    # A cross build: clang-tidy reads the sources as clang would for the same target, with the
    # cross compiler's C++ and Windows headers (but not GCC's intrinsics, which clang has its own of).
    # It is also shown the include paths themselves, which CMake would pass a mingw build in a file.
    set(CMAKE_CXX_USE_RESPONSE_FILE_FOR_INCLUDES OFF)
    list(APPEND CMAKE_CXX_CLANG_TIDY --extra-arg=--target=${MINGW_TRIPLE})
    foreach(directory IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        if(NOT directory MATCHES "/lib/gcc/[^/]+/[^/]+/include(-fixed)?$")
            list(APPEND CMAKE_CXX_CLANG_TIDY --extra-arg=-isystem${directory})
        endif()
    endforeach()
endif()

find_program(CPPCHECK cppcheck REQUIRED)
if(WIN32)
    set(system_library windows)
else()
    set(system_library posix)
endif()
set(CMAKE_CXX_CPPCHECK ${CPPCHECK} --enable=warning,style,performance,portability --error-exitcode=1 --quiet
    --library=${system_library} --library=googletest --inline-suppr
    --suppressions-list=${PROJECT_SOURCE_DIR}/tests/cppcheck-suppressions.txt)
