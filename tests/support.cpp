/*
 * Makes pipes through the Windows or POSIX calls and wraps the write end as a stream, which the
 * caller must fclose.
 */
#include "support.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

Pipe open_pipe()
{
    int ends[2];
#ifdef _WIN32
    if (_pipe(ends, static_cast<unsigned>(figures::block), _O_BINARY) != 0)
        return {};
#else
    if (pipe(ends) != 0)
        return {};
#endif
    return {.read_end = ends[0], .write_end = ends[1]};
}

namespace {

// The write end of a pipe as a stream, its read end closed or not.
std::FILE* writing_end(bool close_reader)
{
    const Pipe ends = open_pipe();
    // A failed open_pipe() leaves both ends at -1.
    if (ends.write_end < 0)
        return nullptr;
#ifdef _WIN32
    if (close_reader)
        _close(ends.read_end);
    return _fdopen(ends.write_end, "w");
#else
    // With no read end left, a write reaching the system raises SIGPIPE or, where that is ignored,
    // fails with EPIPE.
    if (close_reader)
        close(ends.read_end);
    return fdopen(ends.write_end, "w");
#endif
}

} // namespace

std::FILE* pipe_with_reader()
{
    return writing_end(false);
}

std::FILE* pipe_without_reader()
{
    return writing_end(true);
}
