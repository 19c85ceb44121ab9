# The release's date: the time of the top entry of doc/changelog, in `release_epoch` (seconds since
# 1970) and `release_date` (YYYY-MM-DD, in UTC). The packages' file times and the manual page's date come
# from it, so that a build from the source tarball, with no git, gives the bytes a build from the
# checkout gives. GNU date reads the changelog's date as dpkg-parsechangelog does, without dpkg-dev.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../doc/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES "  ([A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [+-][0-9]+)$")
    message(FATAL_ERROR "No date in the top entry of doc/changelog: ${trailer}")
endif()
execute_process(COMMAND date --utc --date=${CMAKE_MATCH_1} "+%s;%F" OUTPUT_VARIABLE release
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(GET release 0 release_epoch)
list(GET release 1 release_date)
