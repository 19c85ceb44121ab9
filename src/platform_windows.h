#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

// The Windows pause, given its timer: blocks for `ms` milliseconds on `timer`, a waitable timer,
// then closes it; where there is no timer (null) or it cannot be set, blocks in Sleep instead.
// pause_ms is this with a high-resolution timer made for the pause.
void pause_on(HANDLE timer, int ms);

// Makes writes to `stream` reach the system byte for byte, with no line-end translation.
void set_binary_mode(std::FILE* stream);
