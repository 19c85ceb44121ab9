#pragma once

#include <cstdio>

// Everything the program needs of the system, one implementation per system.

// Blocks for `ms` milliseconds. A signal that arrives meanwhile does not cut the pause short.
void pause_ms(int ms);

// Whether `stream` is an interactive terminal.
bool is_terminal(std::FILE* stream);

// Makes writes to `stream` reach the system byte for byte, with no line-end translation.
void set_binary_mode(std::FILE* stream);

// Why the write that just failed failed, given the errno the C library set for it: that errno,
// except that a pipe whose reader has gone is EPIPE on every system.
int write_error(int error);
