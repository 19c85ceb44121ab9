// The platform layer: the pause, the console check and standard output, on the real system.
#include "platform.h"
#include "platform_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <ostream>
#include <string>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// A way the pause is made, and the least it may last: Sleep wakes on the system timer's tick, so
// on Windows itself Sleep(100) may end up to one tick (15.625 ms) early. Wine's Sleep is exact.
struct PauseCase {
    std::string name;
    std::function<void(int ms)> pause;
    microseconds at_least;
};

void PrintTo(const PauseCase& pause, std::ostream* out)
{
    *out << pause.name;
}

class Pause : public testing::TestWithParam<PauseCase> {};

// Five pauses of 100 ms: none shorter than its least, and the shortest well short of 150 ms, which a
// busy machine can only lengthen, so a pause that waits too long shows and a late wake-up does not.
TEST_P(Pause, Lasts100msAndNoLonger)
{
    auto shortest = microseconds::max();
    for (int pause = 0; pause < 5; ++pause) {
        const auto start = std::chrono::steady_clock::now();
        GetParam().pause(100);
        const auto elapsed =
            std::chrono::duration_cast<microseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_GE(elapsed, GetParam().at_least);
        shortest = std::min(shortest, elapsed);
    }
    EXPECT_LT(shortest, milliseconds(150));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Pause,
    testing::Values(PauseCase{"OnAHighResolutionTimer", pause_ms, milliseconds(100)},
                    PauseCase{"InSleepWhereNoTimerCanBeMade", [](int ms) { pause_on(nullptr, ms); },
                              microseconds(93'750)},
                    // An event, which SetWaitableTimer refuses, as it would a timer it could not set.
                    PauseCase{"InSleepWhereTheTimerCannotBeSet",
                              [](int ms) { pause_on(CreateEventW(nullptr, TRUE, FALSE, nullptr), ms); },
                              microseconds(93'750)}),
    [](const auto& instance) { return instance.param.name; });

TEST(BinaryMode, LetsALineFeedThroughUntranslated)
{
    char directory[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, directory), 0U);
    ASSERT_NE(GetTempFileNameA(directory, "scr", 0, path), 0U);
    std::FILE* file = std::fopen(path, "w"); // text mode, which would write "\r\r\n"
    ASSERT_NE(file, nullptr);

    set_binary_mode(file);
    std::fputs("\r\n", file);
    std::fclose(file);

    WIN32_FILE_ATTRIBUTE_DATA written{};
    GetFileAttributesExA(path, GetFileExInfoStandard, &written);
    DeleteFileA(path);
    EXPECT_EQ(written.nFileSizeLow, 2U);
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

void PrintTo(const StreamCase& stream, std::ostream* out)
{
    *out << stream.name;
}

std::FILE* pipe_end()
{
    int ends[2];
    return _pipe(ends, 4096, _O_BINARY) == 0 ? _fdopen(ends[1], "w") : nullptr;
}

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
                         testing::Values(StreamCase{"RegularFile", std::tmpfile},
                                         StreamCase{"Pipe", pipe_end},
                                         StreamCase{"NullDevice", [] { return std::fopen("NUL", "w"); }}),
                         [](const auto& instance) { return instance.param.name; });

} // namespace
