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
