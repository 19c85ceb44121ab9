# The figures of tests/figures, what the text and the loop make, for the tests and for the documents
# made from them (the manual page, the Windows zips' README.txt): figure_<name>, and for a number
# also figure_<name>_grouped, its digits in groups of three ("450,220"); their names in figure_names.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../tests/figures)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tests/figures figure_lines REGEX "^[a-z0-9_]+=")
set(figure_names "")
foreach(line IN LISTS figure_lines)
    string(REGEX MATCH "^([a-z0-9_]+)=(.*)$" line "${line}")
    set(name ${CMAKE_MATCH_1})
    list(APPEND figure_names ${name})
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" figure_${name} "${CMAKE_MATCH_2}") # a text, quoted for the shell
    if(figure_${name} MATCHES "^[0-9]+$")
        set(grouped ${figure_${name}})
        while(grouped MATCHES "^([0-9]+)([0-9][0-9][0-9])(.*)$")
            set(grouped "${CMAKE_MATCH_1},${CMAKE_MATCH_2}${CMAKE_MATCH_3}")
        endwhile()
        set(figure_${name}_grouped ${grouped})
    endif()
endforeach()

# configure_document(INPUT OUTPUT [NEWLINE_STYLE STYLE]): configure_file with @ONLY, but a figure it
# names that tests/figures does not have (@figure_<name>@, @figure_<name>_grouped@) stops the
# configure, where configure_file would leave it empty, and so does one it leaves unmade (a name
# whose closing @ is missing).
function(configure_document input output)
    file(STRINGS ${input} lines REGEX "@figure_[a-z0-9_]+@")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "@figure_[a-z0-9_]+@" names "${line}")
        foreach(name IN LISTS names)
            string(REGEX REPLACE "^@(.*)@$" "\\1" name ${name})
            if(NOT DEFINED ${name})
                message(FATAL_ERROR "${input} names ${name}, which tests/figures does not give")
            endif()
        endforeach()
    endforeach()
    configure_file(${input} ${output} @ONLY ${ARGN})
    file(STRINGS ${CMAKE_CURRENT_BINARY_DIR}/${output} unmade REGEX "@figure_")
    if(unmade)
        message(FATAL_ERROR "${input} leaves a figure unmade: ${unmade}")
    endif()
endfunction()
