// The platform layer: the pause and the console check, on the real system.
#include "platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <ostream>
#include <string>

namespace {

TEST(Pause, LastsItsFullTime)
{
    const auto start = std::chrono::steady_clock::now();
    pause_ms(300);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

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
