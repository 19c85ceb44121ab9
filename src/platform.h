#pragma once

#include <cstdio>

// Everything the program needs of the system, one implementation per system.

// Blocks for `ms` milliseconds. A signal that arrives meanwhile does not cut the pause short.
void pause_ms(int ms);

// Whether `stream` is an interactive terminal.
bool is_terminal(std::FILE* stream);

// Standard output, for the frames: what is written to it reaches the system byte for byte, with no
// line-end translation, and a write the output cannot take yet, because it does not block and its
// reader has not caught up, waits until it can.
std::FILE* standard_output();

// Writes nothing: the reason to report for the write that just failed, given the errno the C library
// set for it: that errno, except that a pipe whose reader has gone is EPIPE on every system.
int write_error(int error);
