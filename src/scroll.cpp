#include "scroll.h"

#include "platform.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

constexpr char frame_format[] = "\r%.78s";

// The N of the "%.Ns" conversion in a frame format.
constexpr int precision_of(std::string_view format)
{
    int precision = 0;
    for (const char c : format.substr(format.find('.') + 1)) {
        if (c < '0' || c > '9')
            break;
        precision = precision * 10 + (c - '0');
    }
    return precision;
}

static_assert(precision_of(frame_format) == window_width, "a frame must show exactly one window of text");

// Output goes out in blocks of this buffer's size unless every frame is flushed. The C library
// only honours the size of a buffer it is given, so the buffer is the loop's own.
char block[4096];

} // namespace

int scroll(const char* text, std::FILE* out, bool interactive, void (*pause)(int ms))
{
    std::setvbuf(out, block, _IOFBF, sizeof block);
    int first_error = 0;
    // The stream's error flag, not fprintf's count, tells whether a write failed: some C libraries
    // return the full count for a write that went nowhere, and some set no errno for it. errno is
    // cleared before every write, so what it holds then is that write's own reason or nothing.
    const auto note_failure = [&] {
        if (std::ferror(out) != 0 && first_error == 0)
            first_error = errno != 0 ? write_error(errno) : EIO;
    };
    const auto length = static_cast<std::ptrdiff_t>(std::strlen(text));
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        errno = 0;
        std::fprintf(out, frame_format, text + i);
        if (interactive)
            std::fflush(out);
        note_failure();
        if (first_error == EPIPE)
            return first_error; // the reader has gone: no one is left to show the rest to
        pause(frame_delay_ms);
    }
    errno = 0;
    std::fflush(out);
    note_failure();
    return first_error;
}
