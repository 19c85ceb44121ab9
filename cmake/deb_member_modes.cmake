# Run by cpack once it has made the .deb (CPACK_POST_BUILD_SCRIPTS). The ar archive that holds a
# package's three parts records each part's mode as the file it was made from had it, which follows
# the umask of whoever ran cpack: every part is set to rw-r--r--, as dpkg-deb has them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    set(mode_file ${package}.mode)
    file(WRITE ${mode_file} "100644  ") # the header's 8-character mode field
    file(SIZE ${package} size)
    set(header 8) # after "!<arch>\n"; each part has a 60-byte header, its bytes, and a pad to even
    while(header LESS size)
        file(READ ${package} part_size OFFSET ${header} LIMIT 58)
        string(SUBSTRING "${part_size}" 48 10 part_size)
        string(STRIP "${part_size}" part_size)
        math(EXPR mode "${header} + 40")
        execute_process(COMMAND dd of=${package} bs=1 seek=${mode} conv=notrunc status=none
                        INPUT_FILE ${mode_file} COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header "${header} + 60 + (${part_size} + 1) / 2 * 2")
    endwhile()
    file(REMOVE ${mode_file})
endforeach()
