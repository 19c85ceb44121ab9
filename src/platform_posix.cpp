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

namespace {

// The waiting stream's write: every byte, or those before a write failed. A descriptor that does
// not block says EAGAIN when it is full; then poll sleeps until it has room. The descriptor's own
// flags stay as they are: its open file description is shared with the parent and its other
// children, for which O_NONBLOCK must not change.
ssize_t write_all(void* cookie, const char* bytes, std::size_t size)
{
    const auto fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = write(fd, bytes + written, size - written);
        if (count >= 0) {
            written += static_cast<std::size_t>(count);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, -1) == -1 && errno != EINTR)
                break;
        } else if (errno != EINTR) {
            break;
        }
    }
    return static_cast<ssize_t>(written);
}

} // namespace

std::FILE* waiting_stream(int fd)
{
    auto* const cookie =
        reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)); // NOLINT(performance-no-int-to-ptr)
    return fopencookie(cookie, "w", {nullptr, write_all, nullptr, nullptr});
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
