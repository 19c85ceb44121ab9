#include "platform.h"
#include "scroll.h"
#include "scroll_text.h"

#include <cstdio>
#include <cstring>

// WASI's start-up calls main with the argument count and vector alone: there, a main that also
// takes the environment is never entered, and the program stops at its start.
#ifdef __wasi__
int main(int /*argc*/, char* /*argv*/[])
#else
int main(int /*argc*/, char* /*argv*/[], char* /*envp*/[])
#endif
{
    if (const int error = scroll(scroll_text, standard_output(), is_terminal(stdout), pause_ms)) {
        std::fprintf(stderr, "scroller: write error: %s\n", std::strerror(error));
        return 1;
    }
    return 0;
}
