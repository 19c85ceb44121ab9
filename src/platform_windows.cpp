#include "platform_windows.h"
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

// Why the pause is made so: Sleep wakes on the system timer's tick (15.625 ms unless some
// program asks for a finer one, by Microsoft's account), so Sleep(100) may end early or late by up
// to a tick. A high-resolution waitable timer (Windows 10 1803 and later) wakes when asked, without
// changing the tick for the whole system as timeBeginPeriod would. One is made for each pause and closed
// after it: the run holds nothing between steps, and where none can be had (an older Windows refuses the
// flag, or handles have run out) only that pause falls back to Sleep.
void pause_ms(int ms)
{
    constexpr DWORD high_resolution = 0x2; // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
    pause_on(CreateWaitableTimerExW(nullptr, nullptr, high_resolution, TIMER_MODIFY_STATE | SYNCHRONIZE), ms);
}

// The wait is not alertable, so nothing but its timer ends it.
void pause_on(HANDLE timer, int ms)
{
    LARGE_INTEGER due{};
    due.QuadPart = -10'000LL * ms; // relative to now, in units of 100 ns
    const bool waited = timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE) != 0 &&
                        WaitForSingleObject(timer, INFINITE) == WAIT_OBJECT_0;
    if (timer != nullptr)
        CloseHandle(timer);
    if (!waited)
        Sleep(static_cast<DWORD>(ms));
}

// Asks for a console rather than calling _isatty, which is also true for the NUL device: output
// sent there takes the buffered path, like a file's.
bool is_terminal(std::FILE* stream)
{
    // The C run time hands out the OS handle as an integer.
    auto* const handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); // NOLINT(performance-no-int-to-ptr)
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// A text-mode stream turns "\n" into "\r\n" and hands the system its writes in pieces.
void set_binary_mode(std::FILE* stream)
{
    _setmode(_fileno(stream), _O_BINARY);
}

// The C run time's own standard output, made binary. A write to it that cannot go on yet waits, as it
// does for a console, a file or a pipe of any kind a parent hands a console program: the one pipe that
// would refuse instead, a PIPE_NOWAIT pipe, is a relic kept for LAN Manager 2.0's programs.
std::FILE* standard_output()
{
    set_binary_mode(stdout);
    return stdout;
}

// Windows says ERROR_NO_DATA for an anonymous pipe whose reader has gone, ERROR_PIPE_NOT_CONNECTED
// for a named pipe whose other end has gone (and for a POSIX pipe under Wine), ERROR_BROKEN_PIPE
// for some others. C run times turn these into EPIPE or EINVAL, each its own way; _doserrno holds
// the system's own code for the call that set errno.
int write_error(int error)
{
    switch (_doserrno) {
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
    case ERROR_BROKEN_PIPE: return EPIPE;
    default: return error;
    }
}
