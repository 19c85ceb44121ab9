// The platform layer: the pause and the terminal check, on the real system.
#include "platform.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interruptions = 0;

void count_interruption(int /*signal*/)
{
    interruptions = interruptions + 1;
}

// What goes on while the pause lasts: nothing, or an alarm signal every 20 ms, with a handler
// installed without SA_RESTART so that each one interrupts the sleep.
struct PauseCase {
    std::string name;
    long alarm_every_us;
};

void PrintTo(const PauseCase& pause, std::ostream* out)
{
    *out << pause.name;
}

class Pause : public testing::TestWithParam<PauseCase> {};

// Five pauses of 100 ms: none shorter, and the shortest well short of 150 ms, which a busy machine
// can only lengthen, so a pause that waits too long shows and a late wake-up does not.
TEST_P(Pause, Lasts100msAndNoLonger)
{
    struct sigaction action {};
    action.sa_handler = count_interruption;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const long every = GetParam().alarm_every_us;
    const itimerval alarms{{0, every}, {0, every}};
    setitimer(ITIMER_REAL, &alarms, nullptr);
    interruptions = 0;

    auto shortest = std::chrono::steady_clock::duration::max();
    for (int pause = 0; pause < 5; ++pause) {
        const auto start = std::chrono::steady_clock::now();
        pause_ms(100);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, std::chrono::milliseconds(100));
        shortest = std::min(shortest, elapsed);
    }

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_LT(shortest, std::chrono::milliseconds(150));
    if (every != 0) {
        EXPECT_GE(interruptions, 20) << "the alarms did not reach the pause";
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, Pause,
                         testing::Values(PauseCase{"Undisturbed", 0},
                                         PauseCase{"ThoughSignalsKeepInterruptingIt", 20'000}),
                         [](const auto& instance) { return instance.param.name; });

struct StreamCase {
    std::string name;
    std::function<std::FILE*()> open;
    bool terminal;
};

void PrintTo(const StreamCase& stream, std::ostream* out)
{
    *out << stream.name;
}

std::FILE* pseudo_terminal()
{
    const int primary = posix_openpt(O_RDWR | O_NOCTTY);
    if (primary < 0 || grantpt(primary) != 0 || unlockpt(primary) != 0)
        return nullptr;
    return std::fopen(ptsname(primary), "w");
}

std::FILE* pipe_end()
{
    int ends[2];
    return pipe(ends) == 0 ? fdopen(ends[1], "w") : nullptr;
}

class TerminalCheck : public testing::TestWithParam<StreamCase> {};

TEST_P(TerminalCheck, RecognisesOnlyATerminal)
{
    std::FILE* stream = GetParam().open();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(is_terminal(stream), GetParam().terminal);
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, TerminalCheck,
    testing::Values(StreamCase{"PseudoTerminal", pseudo_terminal, true},
                    StreamCase{"RegularFile", std::tmpfile, false}, StreamCase{"Pipe", pipe_end, false},
                    StreamCase{"NullDevice", [] { return std::fopen("/dev/null", "w"); }, false}),
    [](const auto& instance) { return instance.param.name; });

} // namespace
