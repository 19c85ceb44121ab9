# The same commit builds to the same bytes wherever and whenever it is built: nothing compiled
# keeps the directories it was built in, and no Windows .exe keeps the time it was linked. The
# packages' file times are set by cpack (cpack_project.cmake).
add_compile_options("$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()
