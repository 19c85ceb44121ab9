# The words themselves: the SHA-256 of all the scroller writes in a whole run, sped up by
# libfaketime, must be the one tests/figures pins. The C++ tests build what they expect from the
# text, and cannot see a changed word; the runs table (runs_test.sh) pins it too, in each of its
# runs, but needs Python, which a build may lack where this needs libfaketime alone.
# Usage: cmake -D SCROLLER=... -D LIBFAKETIME=... -D SPEEDUP=... -D HANG_S=... -D SHA256=... -P pinned_words.cmake
set(stream ${CMAKE_CURRENT_BINARY_DIR}/pinned-words.out)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${LIBFAKETIME} "FAKETIME=+0 x${SPEEDUP}" ${SCROLLER}
                OUTPUT_FILE ${stream} RESULT_VARIABLE status TIMEOUT ${HANG_S})
file(SHA256 ${stream} digest)
file(REMOVE ${stream})
if(status MATCHES "timeout")
    message(FATAL_ERROR "The scroller did not end within ${HANG_S} s: it hung")
elseif(NOT status EQUAL 0)
    message(FATAL_ERROR "The scroller ended with ${status}")
endif()
if(NOT digest STREQUAL "${SHA256}")
    message(FATAL_ERROR "SHA-256 of the stream: ${digest}, pinned: ${SHA256}")
endif()
