# Read by cpack before it makes a package: every file time in the package is SOURCE_DATE_EPOCH, the
# caller's if set, else the time of the last commit, else a fixed date (a tree outside git).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${CPACK_SCROLLER_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed OR NOT epoch)
        set(epoch 1797120000) # 2026-12-13 00:00:00 UTC
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# A zip keeps its file times in local time: UTC, so that they are the same in every time zone.
set(ENV{TZ} UTC0)
