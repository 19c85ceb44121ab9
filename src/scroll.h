#pragma once

#include <cstdio>

// Width of the scroll window in characters: the precision of the frame format and the
// length of the blank run at each end of the scroll text.
inline constexpr int window_width = 78;

// Pause after every frame.
inline constexpr int frame_delay_ms = 100;

// Slides a window_width-character window along `text`, one character per frame: each frame
// is a carriage return and the characters now in the window, followed by pause(frame_delay_ms).
// On an interactive stream each frame is flushed before its pause; on any other stream frames
// leave in 4,096-byte blocks. A failed write does not stop the run, unless the reader of a pipe has
// gone (EPIPE): then it stops at once, without the pause. Returns 0 when every frame was written,
// otherwise the errno of the first write that failed, or EIO when the C library gave none.
// `out` must not have been used yet, and it keeps the loop's one buffer: one stream per run.
int scroll(const char* text, std::FILE* out, bool interactive, void (*pause)(int ms));
