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
# Where its programs find their libraries, unless this machine's loader finds them, as
# scripts/library-root.sh gives it: every test then runs them with it, as QEMU_LD_PREFIX. (The
# kernel runs them: what CMake takes for an emulator only gives them that environment.)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/library-root.sh ${SCROLLER_PROCESSOR}
                OUTPUT_VARIABLE SCROLLER_LIBRARY_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(SCROLLER_LIBRARY_ROOT)
    set(SCROLLER_RUN_ENVIRONMENT QEMU_LD_PREFIX=${SCROLLER_LIBRARY_ROOT})
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env ${SCROLLER_RUN_ENVIRONMENT})
