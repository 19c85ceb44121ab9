#pragma once

#include <cstdio>

// A stream that writes to `fd` all it is given. Where `fd` does not block (O_NONBLOCK) and cannot
// take more yet, it sleeps until it can and writes the rest, so every byte arrives, in order, as into
// a blocking descriptor; the descriptor's flags are left as they are. Null where the C library cannot
// make one. standard_output() is this on standard output.
std::FILE* waiting_stream(int fd);
