#pragma once

#include <cstddef>
#include <cstdio>
#include <sys/types.h>

// A stream that writes to `fd` all it is given. Where `fd` does not block (O_NONBLOCK) and cannot
// take more yet, it sleeps until it can and writes the rest, so every byte arrives, in order, as into
// a blocking descriptor; the descriptor's flags are left as they are. Null where the C library cannot
// make one. standard_output() is this on standard output.
std::FILE* waiting_stream(int fd);

// The waiting stream's write: all `size` bytes to `fd`, sleeping in poll while a descriptor that
// does not block is full (EAGAIN). `size`, or -1 with errno set by the call that failed, even after
// some bytes went out: a C library that sees only a negative result as a failure sees it too.
ssize_t write_all(int fd, const char* bytes, std::size_t size);
