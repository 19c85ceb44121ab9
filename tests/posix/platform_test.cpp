// The platform layer: the pause and the terminal check, on the real system.
#include "platform.h"

#include <gtest/gtest.h>
#include <sys/time.h>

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

TEST(Pause, LastsItsFullTimeThoughSignalsKeepInterruptingIt)
{
    struct sigaction action {};
    action.sa_handler = count_interruption; // no SA_RESTART: every alarm interrupts the sleep
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    const itimerval every_20ms{{0, 20'000}, {0, 20'000}};
    setitimer(ITIMER_REAL, &every_20ms, nullptr);
    interruptions = 0;

    const auto start = std::chrono::steady_clock::now();
    pause_ms(300);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_GE(interruptions, 5) << "the alarms did not reach the pause";
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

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
