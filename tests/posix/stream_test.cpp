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
#include <string>
#include <sys/types.h>
#include <vector>

namespace {

void no_pause(int /*ms*/) {}

std::vector<std::size_t> write_sizes;

ssize_t record_write(void* /*cookie*/, const char* /*bytes*/, std::size_t size)
{
    write_sizes.push_back(size);
    return static_cast<ssize_t>(size);
}

ssize_t fail_without_errno(void* /*cookie*/, const char* /*bytes*/, std::size_t /*size*/)
{
    return -1;
}

std::FILE* stream_writing_with(cookie_write_function_t* write)
{
    return fopencookie(nullptr, "w", {nullptr, write, nullptr, nullptr});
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

// The terminal check leaves errno at ENOTTY for a file; a write that then fails without a reason of
// its own must not be reported with that stale one.
class ScrollLoopUnexplainedFailure : public testing::TestWithParam<Handover> {};

TEST_P(ScrollLoopUnexplainedFailure, ReportsAnInputOutputError)
{
    std::FILE* stream = stream_writing_with(fail_without_errno);
    ASSERT_NE(stream, nullptr);

    errno = ENOTTY;
    EXPECT_EQ(scroll("a text that cannot be written", stream, GetParam().interactive, no_pause), EIO);
    std::fclose(stream);
}

INSTANTIATE_TEST_SUITE_P(Streams, ScrollLoopUnexplainedFailure, testing::ValuesIn(handovers), case_name);

} // namespace
