#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

void pause_ms(int ms)
{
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
