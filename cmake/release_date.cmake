# The release's date: the time of the top entry of doc/changelog, in `release_epoch` (seconds since
# 1970) and `release_date` (YYYY-MM-DD). The packages' file times and the manual page's date come
# from it, so that a build from the source tarball, with no git, gives the bytes a build from the
# checkout gives. `cmake -P cmake/release_date.cmake` prints the seconds.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../doc/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "No date in the top entry of doc/changelog: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
# Days from 1970-01-01 to the date, in the Gregorian calendar (Howard Hinnant's days_from_civil).
math(EXPR shifted_year "${year} - (14 - ${month}) / 12")
math(EXPR year_of_era "${shifted_year} % 400")
math(EXPR day_of_year "(153 * ((${month} + 9) % 12) + 2) / 5 + ${day} - 1")
math(EXPR days "${shifted_year} / 400 * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100
                + ${day_of_year} - 719468")
math(EXPR release_epoch "${days} * 86400 + ${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}
                         ${CMAKE_MATCH_7} -1 * (${CMAKE_MATCH_8} * 3600 + ${CMAKE_MATCH_9} * 60)")
math(EXPR month_of_year "100 + ${month}")
math(EXPR day_of_month "100 + ${day}")
string(SUBSTRING ${month_of_year} 1 2 month_of_year)
string(SUBSTRING ${day_of_month} 1 2 day_of_month)
set(release_date ${year}-${month_of_year}-${day_of_month})

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${release_epoch})
endif()
