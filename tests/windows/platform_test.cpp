// The platform layer: the pause, the console check and standard output, on the real system.
#include "platform.h"
#include "platform_windows.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <string>

namespace {

using std::chrono::microseconds;

// A way the pause is made, and the least it may last: Sleep wakes on the system timer's tick, so
// on Windows itself Sleep may end up to one tick early. Wine's Sleep is exact.
struct PauseCase {
    std::string name;
    std::function<void(int ms)> pause;
    microseconds at_least;
};

constexpr microseconds tick{15'625}; // Windows' system timer

// An event, which SetWaitableTimer refuses, as it would a timer it could not set.
HANDLE unsettable_timer()
{
    return CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// A timer that can be set but not waited on: its handle lacks the right to.
HANDLE unwaitable_timer()
{
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE);
}

class Pause : public testing::TestWithParam<PauseCase> {};

// Five pauses of 100 ms: none shorter than its least, and the shortest well short of 150 ms, which a
// busy machine can only lengthen, so a pause that waits too long shows and a late wake-up does not.
TEST_P(Pause, Lasts100msAndNoLonger)
{
    auto shortest = microseconds::max();
    for (int pause = 0; pause < 5; ++pause) {
        const auto start = std::chrono::steady_clock::now();
        GetParam().pause(static_cast<int>(figures::pause_ms));
        const auto elapsed =
            std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_GE(elapsed, GetParam().at_least);
        shortest = std::min(shortest, elapsed);
    }
    EXPECT_LT(shortest, pause_length * 3 / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Pause,
    testing::Values(PauseCase{.name = "OnAHighResolutionTimer", .pause = pause_ms, .at_least = pause_length},
                    PauseCase{.name = "InSleepWhereNoTimerCanBeMade",
                              .pause = [](int ms) { pause_on(nullptr, ms); },
                              .at_least = pause_length - tick},
                    PauseCase{.name = "InSleepWhereTheTimerCannotBeSet",
                              .pause = [](int ms) { pause_on(unsettable_timer(), ms); },
                              .at_least = pause_length - tick},
                    PauseCase{.name = "InSleepWhereTheTimerCannotBeWaitedOn",
                              .pause = [](int ms) { pause_on(unwaitable_timer(), ms); },
                              .at_least = pause_length - tick}),
    case_name);

// Whichever way it waits, a pause leaves the process holding no more handles than before it.
struct HandleCase {
    std::string name;
    std::function<void()> pause;
};

class PauseHandles : public testing::TestWithParam<HandleCase> {};

// The handles this process holds, counted by asking each possible one for its flags (Wine's
// GetProcessHandleCount says 0 whatever it holds). A test program holds a few dozen, all low.
int open_handles()
{
    int open = 0;
    DWORD flags = 0;
    for (std::uintptr_t value = 4; value < 16'384; value += 4) {
        auto* const handle = reinterpret_cast<HANDLE>(value); // NOLINT(performance-no-int-to-ptr)
        if (GetHandleInformation(handle, &flags) != 0)
            ++open;
    }
    return open;
}

TEST_P(PauseHandles, AreAllClosedWhenItEnds)
{
    const int before = open_handles();
    ASSERT_GT(before, 0) << "no handle found: the count cannot see them";
    for (int pause = 0; pause < 3; ++pause)
        GetParam().pause();
    EXPECT_EQ(open_handles(), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseHandles,
                         testing::Values(HandleCase{.name = "OnAHighResolutionTimer",
                                                    .pause = [] { pause_ms(1); }},
                                         HandleCase{.name = "InSleepWhereTheTimerCannotBeSet",
                                                    .pause = [] { pause_on(unsettable_timer(), 1); }},
                                         HandleCase{.name = "InSleepWhereTheTimerCannotBeWaitedOn",
                                                    .pause = [] { pause_on(unwaitable_timer(), 1); }}),
                         case_name);

TEST(BinaryMode, LetsALineFeedThroughUntranslated)
{
    std::FILE* file = scratch_file();
    ASSERT_NE(file, nullptr);
    _setmode(_fileno(file), _O_TEXT); // which would write "\r\r\n"

    set_binary_mode(file);
    std::fputs("\r\n", file);
    std::fflush(file);
    const long written = _filelength(_fileno(file));
    std::fclose(file);
    EXPECT_EQ(written, 2);
}

// What the program writes its frames to: the C run time's standard output, made binary, as
// _setmode shows in the mode it reports replacing (the test then puts text mode back).
TEST(StandardOutput, IsTheRunTimesOwnInBinaryMode)
{
    EXPECT_EQ(standard_output(), stdout);
    EXPECT_EQ(_setmode(_fileno(stdout), _O_TEXT), _O_BINARY);
}

struct StreamCase {
    std::string name;
    std::function<std::FILE*()> open;
};

// A console is recognised on the real program in tests/windows/console_test.sh: under Wine this
// process has none to open.
class ConsoleCheck : public testing::TestWithParam<StreamCase> {};

TEST_P(ConsoleCheck, RejectsWhatIsNotAConsole)
{
    std::FILE* stream = GetParam().open();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(is_terminal(stream));
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(Streams, ConsoleCheck,
                         testing::Values(StreamCase{.name = "RegularFile", .open = scratch_file},
                                         StreamCase{.name = "Pipe", .open = pipe_with_reader},
                                         StreamCase{.name = "NullDevice",
                                                    .open = [] { return std::fopen("NUL", "w"); }}),
                         case_name);

} // namespace
