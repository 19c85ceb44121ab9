// The floor under every scroller step: one one-byte write and one pause of the same primitive,
// for as many steps as the scroller takes. The benchmark runs it beside the scroller.
#include "platform.h"
#include "scroll_text.h"

#include <unistd.h>

int main()
{
    for (std::size_t step = 0; step < sizeof scroll_text - 1; ++step) {
        if (write(STDOUT_FILENO, "\r", 1) != 1)
            return 1;
        pause_ms(frame_delay_ms);
    }
    return 0;
}
