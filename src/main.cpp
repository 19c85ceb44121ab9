/*
 * Runs the scroll once on standard output and turns a failed write's errno into a message and exit
 * code 1.
 */
#include "platform.h"
#include "scroll.h"
#include "scroll_text.h"

#include <cstdio>
#include <cstring>

int main(int /*argc*/, char* /*argv*/[], char* /*envp*/[])
{
    // The terminal check takes stdout because a stream made by fopencookie has no descriptor to
    // ask about.
    if (const int error = scroll(scroll_text, standard_output(), is_terminal(stdout), pause_ms)) {
        std::fprintf(stderr, "scroller: write error: %s\n", std::strerror(error));
        return 1;
    }
    return 0;
}
