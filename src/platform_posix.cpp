#include "platform_posix.h"
#include "platform.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

void pause_ms(int ms)
{
    timespec left{ms / 1000, ms % 1000 * 1'000'000L};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

bool is_terminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

ssize_t write_all(int fd, const char* bytes, std::size_t size)
{
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = write(fd, bytes + written, size - written);
        if (count >= 0) {
            written += static_cast<std::size_t>(count);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, -1) == -1 && errno != EINTR)
                return -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<ssize_t>(written);
}

namespace {

// The waiting stream's write. The descriptor's own flags stay as they are: its open file
// description is shared with the parent and its other children, for which O_NONBLOCK must not
// change.
ssize_t write_to_cookie(void* cookie, const char* bytes, std::size_t size)
{
    return write_all(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)), bytes, size);
}

} // namespace

std::FILE* waiting_stream(int fd)
{
    auto* const cookie =
        reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)); // NOLINT(performance-no-int-to-ptr)
    return fopencookie(cookie, "w", {nullptr, write_to_cookie, nullptr, nullptr});
}

// Standard output through the waiting stream. (POSIX streams never translate line ends.)
std::FILE* standard_output()
{
    std::FILE* const stream = waiting_stream(STDOUT_FILENO);
    return stream != nullptr ? stream : stdout; // the C library had no memory left for it
}

int write_error(int error)
{
    return error;
}
