# Checks that EXE is a Windows console program of the given FORMAT (pei-i386 or pei-x86-64) whose
# imports are all Windows' own DLLs, so that it runs on a machine with nothing else installed, which
# pauses on a high-resolution waitable timer with Sleep to fall back on, and which is linked with the
# protections Windows offers; with STRIPPED true, also that it carries no symbol table, as it ships.
# Usage: cmake -D EXE=... -D OBJDUMP=... -D FORMAT=... -D STRIPPED=0|1 -P exe_check.cmake
execute_process(COMMAND ${OBJDUMP} -p -f ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${EXE}")
endif()

if(NOT headers MATCHES "file format ${FORMAT}\n")
    message(FATAL_ERROR "${EXE} is not in the ${FORMAT} format")
endif()
if(NOT headers MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "${EXE} is not a console program")
endif()
# Address randomisation, no execution of data, aware of terminal servers; on x64, randomisation
# across the whole 64-bit address space.
set(protections DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE)
if(FORMAT STREQUAL "pei-x86-64")
    list(APPEND protections HIGH_ENTROPY_VA)
endif()
foreach(protection IN LISTS protections)
    if(NOT headers MATCHES "\n[ \t]+${protection}\n")
        message(FATAL_ERROR "${EXE} is not linked ${protection}")
    endif()
    message(STATUS "${protection}")
endforeach()
if(STRIPPED AND headers MATCHES "HAS_SYMS")
    message(FATAL_ERROR "${EXE} still has its symbols: it was not stripped")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
if(NOT imports)
    message(FATAL_ERROR "${EXE} lists no imported DLLs")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|user32|advapi32|ntdll|api-ms-win-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "${EXE} needs ${dll}, which Windows does not ship")
    endif()
    message(STATUS "imports ${dll}")
endforeach()
# The pause's two ways, each by name in the import table; the system timer's resolution (winmm.dll's
# timeBeginPeriod) is left alone, and winmm.dll fails the check above.
foreach(function IN ITEMS CreateWaitableTimerExW SetWaitableTimer Sleep)
    if(NOT headers MATCHES "\n\t[0-9a-f]+\t +[0-9]+  ${function}\n")
        message(FATAL_ERROR "${EXE} does not import ${function}")
    endif()
    message(STATUS "imports ${function}")
endforeach()
