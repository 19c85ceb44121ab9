// The platform layer: the pause, the terminal check and the stream that waits for its reader, on
// the real system.
#include "expected.h"
#include "platform.h"
#include "platform_posix.h"
#include "posix/support_posix.h"
#include "scroll.h"
#include "scroll_text.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The alarms handled so far: by the thread they interrupt, and read by another while it runs.
std::atomic<int> interruptions = 0;

// A storm of alarms ends by itself after this many (5 s of them, one every 20 ms), so that a call
// that started over at each would end all the same, and its test fail rather than hang.
constexpr int storm_length = 250;

void count_interruption(int /*signal*/)
{
    if (++interruptions == storm_length)
        std::signal(SIGALRM, SIG_IGN);
}

// What goes on while the pause lasts: nothing, or an alarm signal every 20 ms, with a handler
// installed without SA_RESTART so that each one interrupts the sleep.
struct PauseCase {
    std::string name;
    long alarm_every_us;
};

class Pause : public testing::TestWithParam<PauseCase> {};

// Five pauses of 100 ms: none shorter, which no machine can make them, and the shortest well short
// of 150 ms, so a pause that waits too long shows. How long a pause lasts is what it does, so this
// is wall time; a busy machine only wakes the thread late, by a few milliseconds, seldom tens, and
// not after every one of five pauses. Whether the alarms reached the pause, or a pause that started
// over at each never ended, the alarms handled say.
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
        pause_ms(static_cast<int>(figures::pause_ms));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, pause_length);
        shortest = std::min(shortest, elapsed);
    }

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_LT(shortest, pause_length * 3 / 2);
    if (every != 0) {
        // At least one for each pause: a busy machine, or an emulator, merges alarms that expire
        // while the process waits for a processor into one.
        EXPECT_GE(interruptions.load(), 5) << "the alarms did not reach the pause";
        EXPECT_LT(interruptions.load(), storm_length)
            << "the pauses outlasted " << storm_length
            << " alarms: a pause that starts over at each signal never ends";
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, Pause,
                         testing::Values(PauseCase{.name = "Undisturbed", .alarm_every_us = 0},
                                         PauseCase{.name = "ThoughSignalsKeepInterruptingIt",
                                                   .alarm_every_us = 20'000}),
                         case_name);

struct StreamCase {
    std::string name;
    std::function<std::FILE*()> open;
    bool terminal;
};

// A pseudo-terminal's terminal end as a stream (its primary is never closed).
std::FILE* pseudo_terminal()
{
    const int terminal = open_pseudo_terminal().open_terminal();
    return terminal >= 0 ? fdopen(terminal, "w") : nullptr;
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
    testing::Values(StreamCase{.name = "PseudoTerminal", .open = pseudo_terminal, .terminal = true},
                    StreamCase{.name = "RegularFile", .open = scratch_file, .terminal = false},
                    StreamCase{.name = "Pipe", .open = pipe_with_reader, .terminal = false},
                    StreamCase{.name = "NullDevice",
                               .open = [] { return std::fopen("/dev/null", "w"); },
                               .terminal = false}),
    case_name);

// The waiting stream's write into an output that fails, at once or after it took some of the bytes:
// -1, with the errno of the call that failed. A short count would do on glibc, which sees any count
// short of the whole as a failure; musl and wasi-libc see only a negative one. Each runs in a child
// of its own, which may change its size limit and ignore its signals.
struct FailingWriteCase {
    std::string name;
    std::function<int()> open_output; // in the child
    int error;
};

class WaitingWrite : public testing::TestWithParam<FailingWriteCase> {};

TEST_P(WaitingWrite, ReportsAFailureAsMinusOneWithItsErrno)
{
    constexpr std::size_t size = 200;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        const int fd = GetParam().open_output();
        const std::string bytes(size, 'x');
        errno = 0;
        const ssize_t result = fd < 0 ? -2 : write_all(fd, bytes.data(), size);
        // The errno it set, or 200 and more for what else it did: 200 for a short count, 201 for
        // all of it, 202 for no output to try.
        _exit(result == -1 ? errno : result == -2 ? 202 : result == static_cast<ssize_t>(size) ? 201 : 200);
    }
    // It takes a few milliseconds; a write that tried again forever would never return.
    const Deadline deadline(std::chrono::seconds(5));
    const std::optional<int> status = wait_for(child, 0, deadline);
    if (!status) {
        kill_and_wait(child);
        FAIL() << "the write did not return within " << deadline.limit.count()
               << " s: it tries again forever";
    }
    ASSERT_TRUE(WIFEXITED(*status)) << "the child ended by signal " << WTERMSIG(*status)
                                    << ", not by exiting";
    const int code = WEXITSTATUS(*status);
    ASSERT_NE(code, 202) << "the output could not be opened";
    ASSERT_NE(code, 200) << "the write returned a short count, not -1";
    ASSERT_NE(code, 201) << "the write took every byte";
    EXPECT_EQ(code, GetParam().error)
        << "the write failed with " << std::strerror(code) << ", not " << std::strerror(GetParam().error);
}

// A scratch file past which the child may write 100 bytes and no more.
int file_that_takes_100_bytes()
{
    const rlimit limit{100, 100};
    std::FILE* const file = scratch_file();
    return file != nullptr && setrlimit(RLIMIT_FSIZE, &limit) == 0 ? fileno(file) : -1;
}

int pipe_without_reader()
{
    const Pipe ends = open_pipe();
    close(ends.read_end);
    return ends.write_end;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WaitingWrite,
    testing::Values(
        FailingWriteCase{.name = "FullDeviceAtTheFirstByte",
                         .open_output = [] { return open("/dev/full", O_WRONLY); },
                         .error = ENOSPC},
        FailingWriteCase{
            .name = "FileThatTakes100BytesOf200", .open_output = file_that_takes_100_bytes, .error = EFBIG},
        FailingWriteCase{.name = "PipeWithoutReader", .open_output = pipe_without_reader, .error = EPIPE}),
    case_name);

// The loop writes the shipped text, with no pauses, through the waiting stream into a pipe or a
// pseudo-terminal whose reader reads nothing until the writer waits for room, watches it wait for
// 400 ms, and then reads in small pieces: the output blocks, as it usually does, or not (O_NONBLOCK,
// as some parents hand it over, where a full pipe refuses a whole block and a full terminal takes
// part of one), frames go out in blocks or one by one, and while the writer waits alarms interrupt
// its calls every 20 ms, or not. Every byte must arrive, in order, and the writer must sleep while
// watched as slept_while_stalled says: a writer that polled with a timeout would wake at each
// timeout, one that kept trying would make a write call whenever it got a processor.
enum class Reader { Pipe, Terminal };

struct StalledReaderCase {
    std::string name;
    Reader reader;
    bool nonblocking = false;
    bool interactive = false; // frame by frame, as to a terminal
    long alarm_every_us = 0;
};

// How long the test watches the writer while its reader stalls.
constexpr std::chrono::milliseconds watched{400};

void no_pause(int /*ms*/) {}

class WaitingStream : public testing::TestWithParam<StalledReaderCase> {};

TEST_P(WaitingStream, DeliversEveryByteToAStalledReaderAndSleepsMeanwhile)
{
    const StalledReaderCase& given = GetParam();
    int read_end = -1;
    int write_end = -1;
    if (given.reader == Reader::Pipe) {
        const Pipe ends = open_pipe();
        read_end = ends.read_end;
        write_end = ends.write_end;
    } else {
        const PseudoTerminal pty = open_pseudo_terminal();
        read_end = pty.primary;
        write_end = pty.open_terminal();
    }
    ASSERT_GE(read_end, 0);
    ASSERT_GE(write_end, 0);
    if (given.nonblocking) {
        ASSERT_EQ(fcntl(write_end, F_SETFL, fcntl(write_end, F_GETFL) | O_NONBLOCK), 0);
    }
    std::FILE* stream = waiting_stream(write_end);
    ASSERT_NE(stream, nullptr);
    const std::string writer = "/proc/self/task/" + std::to_string(gettid());

    struct sigaction action {};
    action.sa_handler = count_interruption; // without SA_RESTART: each alarm interrupts the writer's call
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    interruptions = 0;

    std::string received;
    Stall while_stalled;
    std::thread reader([&] {
        // The alarms are for the writer.
        sigset_t alarm{};
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        wait_until_still(writer); // the output is full, and the writer waits for room
        const itimerval alarms{{0, given.alarm_every_us}, {0, given.alarm_every_us}};
        setitimer(ITIMER_REAL, &alarms, nullptr);
        while_stalled = watch_stalled(writer, watched, [] { return interruptions.load(); });
        // To the end: a terminal says EIO once its other end is closed and all is read.
        char piece[1024];
        for (ssize_t got; (got = read(read_end, piece, sizeof piece)) != 0;) {
            if (got > 0)
                received.append(piece, static_cast<std::size_t>(got));
            else if (errno != EINTR)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    EXPECT_EQ(scroll(scroll_text, stream, given.interactive, no_pause), 0);

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    std::fclose(stream);
    close(write_end);
    reader.join();
    close(read_end);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(received.size(), expected_stream(scroll_text).size());
    EXPECT_TRUE(same_bytes(received, expected_stream(scroll_text)))
        << "the bytes read, against the expected frames";
    EXPECT_TRUE(slept_while_stalled(while_stalled, "the writer"));
    if (given.alarm_every_us != 0) {
        EXPECT_GE(interruptions.load(), 10) << "the alarms did not reach the writer";
        // Each alarm ends one of its sleeps: the count of sleeps sees them.
        EXPECT_GE(while_stalled.activity.sleeps, while_stalled.alarms / 2)
            << "the sleeps the alarms ended were not counted: " << while_stalled.activity << ", "
            << while_stalled.alarms << " alarms";
    }
}

const StalledReaderCase stalled_readers[] = {
    {.name = "BlockingPipe", .reader = Reader::Pipe},
    {.name = "NonBlockingPipe", .reader = Reader::Pipe, .nonblocking = true},
    {.name = "NonBlockingPipeFrameByFrame", .reader = Reader::Pipe, .nonblocking = true, .interactive = true},
    {.name = "BlockingPipeInterruptedByAlarms", .reader = Reader::Pipe, .alarm_every_us = 20'000},
    {.name = "NonBlockingPipeInterruptedByAlarms",
     .reader = Reader::Pipe,
     .nonblocking = true,
     .alarm_every_us = 20'000},
    {.name = "NonBlockingTerminal", .reader = Reader::Terminal, .nonblocking = true},
    {.name = "NonBlockingTerminalFrameByFrame",
     .reader = Reader::Terminal,
     .nonblocking = true,
     .interactive = true},
};

INSTANTIATE_TEST_SUITE_P(Outputs, WaitingStream, testing::ValuesIn(stalled_readers), case_name);

} // namespace
