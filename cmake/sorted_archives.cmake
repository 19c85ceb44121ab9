# Run by cpack once it has made its packages (CPACK_POST_BUILD_SCRIPTS). Its archive generators
# store files in the order the file system lists a directory, which differs from one file system to
# another (ext4 orders by a hash seeded per file system): each tarball and zip is made again from
# what it holds, its files in the order of their names, so that the same files give the same bytes
# on every machine. (Its folders, which extracting makes, are no longer entries of their own.)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "[.]zip$")
        set(mode cf)
        set(format zip)
    elseif(package MATCHES "[.]tar[.]gz$")
        set(mode czf)
        set(format paxr) # CPack's own for a tarball
    else()
        continue()
    endif()
    set(unpacked ${CPACK_TOPLEVEL_DIRECTORY}/sorted)
    file(REMOVE_RECURSE ${unpacked})
    file(ARCHIVE_EXTRACT INPUT ${package} DESTINATION ${unpacked})
    file(GLOB_RECURSE files RELATIVE ${unpacked} ${unpacked}/*)
    list(SORT files)
    list(JOIN files "\n" files)
    file(WRITE ${unpacked}.list "${files}\n")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${mode} ${package} --format=${format}
                            --files-from=${unpacked}.list
                    WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${unpacked} ${unpacked}.list)
endforeach()
