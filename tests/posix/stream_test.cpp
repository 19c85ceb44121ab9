// The loop on streams made with glibc's fopencookie, which show what a file or a pipe cannot: the
// size of each write the loop hands the system whatever block size the system reports, and a failed
// write for which the C library sets no errno.
#include "figures.h"
#include "scroll.h"
#include "scroll_text.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>

namespace {

void no_pause(int /*ms*/) {}

std::vector<std::size_t> write_sizes;

ssize_t record_write(void* /*cookie*/, const char* /*bytes*/, std::size_t size)
{
    write_sizes.push_back(size);
    return static_cast<ssize_t>(size);
}

std::FILE* stream_writing_with(cookie_write_function_t* write, void* cookie = nullptr)
{
    return fopencookie(cookie, "w", {nullptr, write, nullptr, nullptr});
}

// How a run of the shipped text reaches the system. A cookie stream reports no block size, so the C
// library would pick its own buffer (8,192 bytes here); buffered frames leave in full blocks all the
// same. On a terminal each frame leaves whole: a carriage return and a whole window until the window
// reaches the end of the text, then one fewer each time.
std::vector<std::size_t> blocks()
{
    std::vector<std::size_t> sizes(figures::full_blocks, figures::block);
    sizes.push_back(figures::last_block);
    return sizes;
}

std::vector<std::size_t> frames()
{
    std::vector<std::size_t> sizes(figures::characters - (figures::window - 1), figures::window + 1);
    for (std::size_t size = figures::window; size >= 2; --size)
        sizes.push_back(size);
    return sizes;
}

struct WritesCase {
    std::string name;
    bool interactive;
    std::vector<std::size_t> sizes;
};

class ScrollLoopWrites : public testing::TestWithParam<WritesCase> {};

TEST_P(ScrollLoopWrites, ReachTheSystemInWholeBlocksOrFrames)
{
    std::FILE* stream = stream_writing_with(record_write);
    ASSERT_NE(stream, nullptr);
    write_sizes.clear();

    EXPECT_EQ(scroll(scroll_text, stream, GetParam().interactive, no_pause), 0);
    std::fclose(stream);

    EXPECT_EQ(write_sizes, GetParam().sizes);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ScrollLoopWrites,
    testing::Values(WritesCase{.name = "Buffered", .interactive = false, .sizes = blocks()},
                    WritesCase{.name = "Interactive", .interactive = true, .sizes = frames()}),
    case_name);

// A write that fails without a reason of its own is reported as EIO, whatever errno an earlier call
// left: the terminal check (ENOTTY for a file), a pause a signal interrupted (EINTR, which the real
// pause sleeps through), an earlier write that waited for its reader and then went out (EAGAIN).
// Each stream writes until the second write, or the last, then fails without errno; a buffered run
// makes its last write in the flush after the loop. (Windows' C run time lets no stream write
// through a function of one's own: its loop tests leave these out.)
struct WhatCameBefore {
    std::string name;
    int errno_at_start;
    void (*pause)(int ms);
    int errno_left_by_each_write;
};

const WhatCameBefore what_came_before[] = {
    {.name = "TheTerminalCheck", .errno_at_start = ENOTTY, .pause = no_pause, .errno_left_by_each_write = 0},
    {.name = "APauseASignalInterrupted",
     .errno_at_start = 0,
     .pause = [](int /*ms*/) { errno = EINTR; },
     .errno_left_by_each_write = 0},
    {.name = "AWriteThatWaited", .errno_at_start = 0, .pause = no_pause, .errno_left_by_each_write = EAGAIN},
};

struct FailingWrite {
    std::string name;
    bool last;
};

const FailingWrite failing_writes[] = {{.name = "TheSecondWrite", .last = false},
                                       {.name = "TheLastWrite", .last = true}};

// The stream's writes that go out before one fails, and the errno each leaves.
struct Failing {
    std::size_t writes_that_go_out;
    int errno_left;
};

ssize_t fail_after_some(void* cookie, const char* /*bytes*/, std::size_t size)
{
    auto* const failing = static_cast<Failing*>(cookie);
    if (failing->writes_that_go_out == 0)
        return -1;
    --failing->writes_that_go_out;
    if (failing->errno_left != 0)
        errno = failing->errno_left;
    return static_cast<ssize_t>(size);
}

class ScrollLoopUnexplainedFailure
    : public testing::TestWithParam<std::tuple<WhatCameBefore, FailingWrite, Handover>> {};

TEST_P(ScrollLoopUnexplainedFailure, ReportsAnInputOutputError)
{
    const auto& [before, failing_write, handover] = GetParam();
    const std::size_t writes = handover.interactive ? frames().size() : blocks().size();
    Failing failing{.writes_that_go_out = failing_write.last ? writes - 1 : 1,
                    .errno_left = before.errno_left_by_each_write};
    std::FILE* stream = stream_writing_with(fail_after_some, &failing);
    ASSERT_NE(stream, nullptr);

    errno = before.errno_at_start;
    const int error = scroll(scroll_text, stream, handover.interactive, before.pause);
    std::fclose(stream);

    EXPECT_EQ(failing.writes_that_go_out, 0U) << "the run ended with " << failing.writes_that_go_out
                                              << " writes to go before the one that fails, not 0";
    EXPECT_EQ(error, EIO) << "the error reported is \"" << std::strerror(error) << "\", not \""
                          << std::strerror(EIO) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Streams, ScrollLoopUnexplainedFailure,
                         testing::Combine(testing::ValuesIn(what_came_before),
                                          testing::ValuesIn(failing_writes), testing::ValuesIn(handovers)),
                         case_name);

} // namespace
