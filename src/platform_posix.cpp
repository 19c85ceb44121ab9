#include "platform.h"

#include <cerrno>
#include <ctime>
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

// POSIX streams never translate line ends.
void set_binary_mode(std::FILE* /*stream*/) {}

int write_error(int error)
{
    return error;
}
