# Read by cpack before it makes each package. Every file time in the package is SOURCE_DATE_EPOCH,
# the caller's if set, else the release's date, that of the top entry of doc/changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SCROLLER_RELEASE_EPOCH})
endif()
# A zip keeps its file times in local time: UTC, so that they are the same in every time zone.
set(ENV{TZ} UTC0)
# The RPM package takes the plain license, which the .deb leaves out for Debian's copyright file.
if(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_SCROLLER_BINARY_DIR};scroller;Unspecified;/"
                                     "${CPACK_SCROLLER_BINARY_DIR};scroller;license;/")
endif()
# The dependencies of a .deb for another processor, as dpkg-shlibdeps reads them off the C library
# of that processor: installed beside this machine's, or else the package of it kept where its
# programs find their libraries (CPACK_SCROLLER_LIBRARY_ROOT, cmake/platform_linux.cmake), unpacked.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_SCROLLER_FOREIGN_ARCH)
    set(arch ${CPACK_SCROLLER_FOREIGN_ARCH})
    set(work ${CPACK_SCROLLER_BINARY_DIR}/dependencies)
    file(REMOVE_RECURSE ${work})
    file(WRITE ${work}/debian/control "Source: scroller\n\nPackage: scroller\nArchitecture: any\n")
    set(libc_package "")
    if(CPACK_SCROLLER_LIBRARY_ROOT)
        file(GLOB libc_package ${CPACK_SCROLLER_LIBRARY_ROOT}/var/cache/apt/archives/libc6_*_${arch}.deb)
    endif()
    set(libc "")
    if(libc_package)
        execute_process(COMMAND dpkg-deb --raw-extract ${libc_package} ${work}/libc6 COMMAND_ERROR_IS_FATAL ANY)
        set(libc -S${work}/libc6)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${arch}
                            dpkg-shlibdeps -O ${libc} ${CPACK_SCROLLER_BINARY_DIR}/scroller
                    WORKING_DIRECTORY ${work} OUTPUT_VARIABLE depends ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=([^\n]+)")
        message(FATAL_ERROR "dpkg-shlibdeps cannot read the dependencies of the ${arch} program (it needs the C library of ${arch}): ${said}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()
