// The loop itself, on a real file, with a pause that records instead of waiting.
#include "expected.h"
#include "scroll.h"
#include "scroll_text.h"
#include "support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The file the loop writes to, and what had reached it each time the loop paused.
std::FILE* sink = nullptr;
struct Pause {
    int ms;
    long long bytes_in_file;
};
std::vector<Pause> pauses;

long long bytes_in(std::FILE* file)
{
    struct stat status {};
    fstat(fileno(file), &status);
    return status.st_size;
}

void recording_pause(int ms)
{
    pauses.push_back({ms, bytes_in(sink)});
}

// Whether every pause recorded lasts figures::pause_ms; if not, the first that does not, in one line.
testing::AssertionResult every_pause_lasts_the_pinned_length()
{
    for (std::size_t frame = 0; frame < pauses.size(); ++frame) {
        if (pauses[frame].ms != pause_length.count())
            return testing::AssertionFailure()
                   << "the pause after frame " << frame << " lasts " << pauses[frame].ms << " ms, not the "
                   << figures::pause_ms << " ms tests/figures pins as pause_ms";
    }
    return testing::AssertionSuccess();
}

std::string contents(std::FILE* file)
{
    std::string all(static_cast<std::size_t>(bytes_in(file)), '\0');
    std::rewind(file);
    all.resize(std::fread(all.data(), 1, all.size(), file));
    return all;
}

// Characters that differ from their neighbours, so a window one place off shows.
std::string counting(std::size_t length)
{
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += static_cast<char>('0' + i % 75);
    return text;
}

struct TextCase {
    std::string name;
    std::string text;
    std::size_t frames;
    std::size_t bytes;
};

// Bytes: one carriage return per frame, plus the characters each window shows.
const TextCase text_cases[] = {
    {"Empty", "", 0, 0},
    {"OneCharacter", "x", 1, 1 + 1},
    {"ShorterThanTheWindow", "short", 5, 5 + (5 + 4 + 3 + 2 + 1)},
    {"ExactlyTheWindow", counting(78), 78, 78 + (78 + 77 * 78 / 2)},
    {"OneMoreThanTheWindow", counting(79), 79, 79 + (78 + 78 + 77 * 78 / 2)},
    {"ShippedText", scroll_text, figures::characters, figures::bytes},
};

// A fresh scratch file as the sink, and no pauses recorded yet.
class FileSink : public testing::Test {
protected:
    void SetUp() override
    {
        sink = scratch_file();
        ASSERT_NE(sink, nullptr);
        pauses.clear();
    }
    void TearDown() override { std::fclose(sink); }
};

class ScrollLoop : public FileSink, public testing::WithParamInterface<std::tuple<TextCase, Handover>> {};

TEST_P(ScrollLoop, WritesEveryFrameThenPausesAfterIt)
{
    const auto& [text_case, handover] = GetParam();
    const bool interactive = handover.interactive;
    const std::string& text = text_case.text;

    EXPECT_EQ(scroll(text.c_str(), sink, interactive, recording_pause), 0);

    const std::string output = contents(sink);
    EXPECT_EQ(output.size(), text_case.bytes);
    EXPECT_TRUE(same_bytes(output, expected_stream(text)))
        << "the bytes written, against the expected frames";
    ASSERT_EQ(pauses.size(), text_case.frames);

    EXPECT_TRUE(every_pause_lasts_the_pinned_length());
    // On a terminal every frame is out before its pause. Otherwise only whole blocks leave, each once
    // the buffer has no room for the next byte. The first pause that finds other bytes out fails.
    long long frames_end = 0;
    for (std::size_t frame = 0; frame < pauses.size(); ++frame) {
        frames_end += static_cast<long long>(expected_frame(text, frame).size());
        const auto block = static_cast<long long>(figures::block);
        const long long delivered = interactive ? frames_end : (frames_end - 1) / block * block;
        if (pauses[frame].bytes_in_file != delivered) {
            ADD_FAILURE() << "pausing after frame " << frame << ", " << pauses[frame].bytes_in_file
                          << " bytes had reached the file, not " << delivered;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ScrollLoop,
                         testing::Combine(testing::ValuesIn(text_cases), testing::ValuesIn(handovers)),
                         case_name);

using ScrollLoopBuffered = FileSink;

TEST_F(ScrollLoopBuffered, ShippedTextLeavesInFullBlocksThenTheRest)
{
    scroll(scroll_text, sink, false, recording_pause);

    std::vector<long long> block_ends;
    for (const auto& pause : pauses)
        if (pause.bytes_in_file != (block_ends.empty() ? 0 : block_ends.back()))
            block_ends.push_back(pause.bytes_in_file);
    ASSERT_EQ(block_ends.size(), figures::full_blocks);
    for (std::size_t block = 0; block < block_ends.size(); ++block)
        EXPECT_EQ(block_ends[block], static_cast<long long>(figures::block * (block + 1)));
    EXPECT_EQ(bytes_in(sink) - block_ends.back(), static_cast<long long>(figures::last_block));
}

// An output every write to fails. Only a pipe whose reader has gone stops the run at once.
struct BrokenOutput {
    std::string name;
    std::FILE* (*open)();
    int error;
    bool stops_at_once;
};

// Windows has no device that is always full.
const BrokenOutput broken_outputs[] = {
#ifdef _WIN32
    {"StreamNotOpenForWriting", [] { return std::fopen("NUL", "r"); }, EBADF, false},
#else
    {"FullDisk", [] { return std::fopen("/dev/full", "w"); }, ENOSPC, false},
    {"StreamNotOpenForWriting", [] { return std::fopen("/dev/null", "r"); }, EBADF, false},
#endif
    {"PipeWithoutReader", pipe_without_reader, EPIPE, true},
};

class ScrollLoopWriteError : public testing::TestWithParam<std::tuple<BrokenOutput, Handover>> {
protected:
#ifndef _WIN32
    // As a program that ignores SIGPIPE sees a pipe without a reader: a write that fails with EPIPE.
    void SetUp() override
    {
        previous_sigpipe_ = std::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override
    {
        std::signal(SIGPIPE, previous_sigpipe_);
    }
    void (*previous_sigpipe_)(int) = SIG_DFL;
#endif
};

TEST_P(ScrollLoopWriteError, ReturnsTheReasonHavingGoneOnOrStoppedAtOnce)
{
    const auto& [output, handover] = GetParam();
    const bool interactive = handover.interactive;
    sink = output.open();
    ASSERT_NE(sink, nullptr);
    pauses.clear();

    EXPECT_EQ(scroll(scroll_text, sink, interactive, recording_pause), output.error);

    // A run that stops at once pauses no more after the first write to the system: the first frame's
    // on a terminal, otherwise the first full block's, in the frame that no longer fits the buffer.
    std::size_t frames_before_first_write = 0;
    for (std::size_t end = figures::window + 1; end <= figures::block; end += figures::window + 1)
        ++frames_before_first_write;
    const std::size_t expected_pauses = !output.stops_at_once ? figures::characters
                                        : interactive         ? 0
                                                              : frames_before_first_write;
    EXPECT_EQ(pauses.size(), expected_pauses) << "pauses";
    EXPECT_TRUE(every_pause_lasts_the_pinned_length());
    std::fclose(sink);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ScrollLoopWriteError,
                         testing::Combine(testing::ValuesIn(broken_outputs), testing::ValuesIn(handovers)),
                         case_name);

} // namespace
