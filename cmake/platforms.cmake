# The platform table (platforms), as scripts/platforms.sh reads it: `platforms`, the platforms' names
# in its order, and for each its fields, platform_<name>_processor, _tag, _ships (a list) and
# _runner.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../platforms)
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/platforms.sh OUTPUT_VARIABLE platform_rows
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE refused RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${refused}")
endif()
string(REPLACE "\n" ";" platform_rows "${platform_rows}")
set(platforms "")
foreach(row IN LISTS platform_rows)
    string(REPLACE " " ";" fields "${row}")
    list(GET fields 0 name)
    list(APPEND platforms ${name})
    list(GET fields 1 platform_${name}_processor)
    list(GET fields 2 platform_${name}_tag)
    list(GET fields 3 ships)
    string(REPLACE "," ";" platform_${name}_ships "${ships}")
    list(GET fields 4 platform_${name}_runner)
endforeach()
