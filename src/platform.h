#pragma once

#include <cstdio>

// Blocks for `ms` milliseconds. A signal that arrives meanwhile does not cut the pause short.
void pause_ms(int ms);

// Whether `stream` is an interactive terminal.
bool is_terminal(std::FILE* stream);
