# The release, as the top entry of doc/changelog gives it, read here alone, for the build and for
# scripts/release.sh (`cmake -P cmake/release_date.cmake` prints "<version> <epoch>"):
#   release_version     its version, the project's (CMakeLists.txt);
#   release_epoch       its time in seconds since 1970, every file time of the packages;
#   release_date        its date, YYYY-MM-DD in UTC, the manual page's;
#   release_rpm_date    its day as the RPM changelog writes it, "Sun Dec 13 2026", in the entry's
#                       own time zone, as the changelog writes it;
#   release_maintainer  who signed it, "Name <address>".
# So a build from the source tarball, with no git, gives the bytes a build from the checkout gives.
# GNU date reads the date as dpkg-parsechangelog does, without dpkg-dev.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../doc/changelog heading LIMIT_COUNT 1)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../doc/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT heading MATCHES "^scroller \\(([^)]+)\\) ")
    message(FATAL_ERROR "No version in the top entry of doc/changelog: ${heading}")
endif()
set(release_version ${CMAKE_MATCH_1})
if(NOT trailer MATCHES "^ -- (.+)  (([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [+-][0-9]+)$")
    message(FATAL_ERROR "No date in the top entry of doc/changelog: ${trailer}")
endif()
set(release_maintainer ${CMAKE_MATCH_1})
set(release_rpm_date "${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ${CMAKE_MATCH_4} ${CMAKE_MATCH_6}")
execute_process(COMMAND date --utc --date=${CMAKE_MATCH_2} "+%s;%F" OUTPUT_VARIABLE release
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(GET release 0 release_epoch)
list(GET release 1 release_date)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${release_version} ${release_epoch}")
endif()
