# The hardening of Debian's current builds (dpkg-buildflags with hardening=+all), for every target:
# position-independent executables, fortified C library calls, stack protection, control-flow
# protection, format checks, and relocations made read-only once resolved, all resolved at start.
# Windows programs are linked with address randomisation (64-bit where there is room), no execution
# of data, and as aware of terminal servers, as the usual Windows linker does by default.
if(MINGW)
    add_link_options(-Wl,--dynamicbase,--nxcompat,--tsaware)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        add_link_options(-Wl,--high-entropy-va)
    endif()
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|i.86)$")
    add_compile_options(-fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    add_compile_options(-mbranch-protection=standard)
endif()
# Fortified calls are left out under a sanitizer, whose own checks of the same calls they would go
# around, and in builds without optimisation, where they do nothing but warn; a build of type None
# has them if its flags, a distribution's own, ask for them.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()
# A stack that cannot be executed, even where the C library's own objects do not say so (MIPS).
add_link_options(-Wl,-z,relro,-z,now,-z,noexecstack)
