# Linux on the processor Debian calls SCROLLER_PROCESSOR (arm64, s390x, ...), built with Debian's
# cross compiler for it (package g++-<GNU type>, such as g++-s390x-linux-gnu). Its programs run here
# as the kernel runs them, through QEMU's user mode registered with binfmt_misc where the kernel does
# not run them itself (scripts/prepare-host.sh).
foreach(name IN ITEMS GNU_TYPE GNU_CPU MULTIARCH)
    execute_process(COMMAND dpkg-architecture -a ${SCROLLER_PROCESSOR} -qDEB_HOST_${name}
                    OUTPUT_VARIABLE ${name} OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-architecture (package dpkg-dev) does not know the processor ${SCROLLER_PROCESSOR}")
    endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${GNU_CPU})
set(CMAKE_LIBRARY_ARCHITECTURE ${MULTIARCH})
set(CMAKE_C_COMPILER ${GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${GNU_TYPE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${GNU_TYPE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Its programs load the C and C++ libraries of Debian's multiarch where that C library is installed
# here (the build root has it for each processor Debian 12 has packages for); else QEMU finds them,
# and their dynamic linker, under SCROLLER_LIBRARY_ROOT: a later Debian's, unpacked in
# /opt/<GNU type> (the build root has them for riscv64), or the cross compiler's own tree. That is
# then the environment every test runs them in. (The kernel runs them: what CMake takes for an emulator only
# gives them that environment.)
if(NOT EXISTS /lib/${MULTIARCH}/libc.so.6)
    set(SCROLLER_LIBRARY_ROOT /usr/${GNU_TYPE})
    if(EXISTS /opt/${GNU_TYPE}/usr/lib/${MULTIARCH}/libc.so.6)
        set(SCROLLER_LIBRARY_ROOT /opt/${GNU_TYPE})
    endif()
    set(SCROLLER_RUN_ENVIRONMENT QEMU_LD_PREFIX=${SCROLLER_LIBRARY_ROOT})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env ${SCROLLER_RUN_ENVIRONMENT})
