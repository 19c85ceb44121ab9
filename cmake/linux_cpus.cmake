# Lists the Linux processors the release is built for: each configure preset of CMakePresets.json
# that names one with SCROLLER_ARCH, one line each: the preset; the processor as Debian names it,
# and as the RPM packages and the static tarballs name it; what cpack makes of its dynamic build
# (DEB, RPM or both, joined by commas, or "-" for nothing: the static tarball alone); the Debian
# package its build takes, its cross compiler; and those it reads without installing them, joined
# by commas, or "-": where it makes a .deb, the package of its C library, off which the .deb's
# dependencies are read (cmake/cpack_project.cmake).
#   cmake -P cmake/linux_cpus.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/presets.cmake)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json presets)
read_presets("${presets}" configurePresets)
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE native OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(name IN LISTS configurePresets_names)
    set(preset "${preset_configurePresets_${name}}")
    string(JSON arch ERROR_VARIABLE missing GET "${preset}" cacheVariables SCROLLER_ARCH)
    if(missing)
        continue()
    endif()
    string(JSON cpu GET "${preset}" cacheVariables SCROLLER_CPU)
    string(JSON made GET "${preset}" cacheVariables CPACK_GENERATOR)
    set(needs g++)
    set(reads -)
    if(NOT arch STREQUAL native)
        execute_process(COMMAND dpkg-architecture -a ${arch} -qDEB_HOST_GNU_TYPE
                        OUTPUT_VARIABLE gnu_type OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        string(REPLACE "_" "-" needs "g++-${gnu_type}")
        if("DEB" IN_LIST made)
            set(reads libc6:${arch})
        endif()
    endif()
    if(made STREQUAL "")
        set(made -)
    endif()
    string(REPLACE ";" "," made "${made}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${name} ${arch} ${cpu} ${made} ${needs} ${reads}") # to standard output
endforeach()
