#include "support.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

std::FILE* scratch_file()
{
#ifdef _WIN32
    char directory[MAX_PATH + 1];
    char path[MAX_PATH];
    if (GetTempPathA(sizeof directory, directory) == 0 || GetTempFileNameA(directory, "scr", 0, path) == 0)
        return nullptr;
    // GetTempFileName made the file, under a name no file had: it is opened again, shared with no one,
    // to be deleted once closed.
    const HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(path);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* const stream = _fdopen(fd, "w+b");
    if (stream == nullptr)
        _close(fd);
    return stream;
#else
    return std::tmpfile();
#endif
}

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
