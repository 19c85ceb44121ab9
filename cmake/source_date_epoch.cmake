# Read by cpack before it makes a package: every file time in the package is SOURCE_DATE_EPOCH, the
# caller's if set, else the release's date, that of the top entry of doc/changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_SCROLLER_RELEASE_EPOCH})
endif()
# A zip keeps its file times in local time: UTC, so that they are the same in every time zone.
set(ENV{TZ} UTC0)
