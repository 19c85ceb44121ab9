// The real scroller executable, with its pauses sped up by libfaketime (figures::speedup), where the
// test watches it from the inside: while its reader stalls, through a signal, stopped and continued,
// its calls to the system traced, and ignoring what it is given. The runs a user meets, into a file,
// a pipe, a terminal and failing outputs, are tests/runs_test.sh's.
#include "expected.h"
#include "posix/support_posix.h"
#include "scroll_text.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// How long the test gives the scroller, a few seconds more than any run here needs: one still
// running then has hung, and is ended.
constexpr std::chrono::seconds time_limit{10};

// Where the scroller's standard output goes. Terminal is a pseudo-terminal; ClosedPipe, a pipe whose
// reader has gone; QuittingReader, a pipe whose reader takes the first bytes and goes, as
// `scroller | head -c 100` does.
enum class Output { File, Pipe, Terminal, ClosedPipe, QuittingReader };

// What the quitting reader takes before it goes.
constexpr std::size_t quitting_reader_takes = figures::quitting_reader_takes;

struct Run {
    std::vector<std::string> args{}; // after the program's name
    std::vector<std::string> env{};  // added to the test's own, with the sped-up clock
    std::string input{};             // what standard input holds
    Output output = Output::File;
    bool nonblocking = false; // the output handed over with O_NONBLOCK set
    int reader_stalls_ms =
        0; // how long the reader of a pipe or a terminal reads nothing, once the scroller waits
    bool ignore_sigpipe = false;
    int interrupt = 0; // a signal sent once the output file holds two 4,096-byte blocks
};

struct Outcome {
    int exit_code = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
    // What the scroller did while the test watched it wait for its stalled reader.
    Stall while_stalled;
    bool out_nonblocking_while_stalled = false; // whether the scroller's standard output did not block
};

// The status flags of a descriptor, as /proc shows them: in the kernel's own numbering, which for a
// program under QEMU's user mode is this machine's, not that of the processor it was built for
// (O_NONBLOCK is 04000 on x86 and ARM, 0200 on MIPS).
int status_flags_of(pid_t process, int fd)
{
    std::ifstream fdinfo("/proc/" + std::to_string(process) + "/fdinfo/" + std::to_string(fd));
    std::string name;
    std::string flags;
    while (fdinfo >> name >> flags && name != "flags:") {
    }
    return flags.empty() ? 0 : static_cast<int>(std::stol(flags, nullptr, 8));
}

// Whether a descriptor another process holds does not block (O_NONBLOCK): the flag /proc shows for
// a descriptor of the test's own once made non-blocking.
bool does_not_block(pid_t process, int fd)
{
    const Pipe pipe = open_pipe();
    const int blocking = status_flags_of(getpid(), pipe.write_end);
    fcntl(pipe.write_end, F_SETFL, fcntl(pipe.write_end, F_GETFL) | O_NONBLOCK);
    const int nonblocking_flag = status_flags_of(getpid(), pipe.write_end) & ~blocking;
    close(pipe.read_end);
    close(pipe.write_end);
    return nonblocking_flag != 0 && (status_flags_of(process, fd) & nonblocking_flag) == nonblocking_flag;
}

long long size_of(int fd)
{
    struct stat status {};
    fstat(fd, &status);
    return status.st_size;
}

// Waits, for at most five seconds, until the file holds at least `bytes`.
void wait_for_size(int fd, long long bytes)
{
    for (int poll = 0; poll < 5000 && size_of(fd) < bytes; ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A scratch file holding `contents`, open for reading and writing from its start, gone once closed;
// -1 where none could be made.
int file_holding(const std::string& contents)
{
    std::FILE* const file = scratch_file();
    if (file == nullptr)
        return -1;
    const int fd = dup(fileno(file));
    std::fclose(file);
    if (fd < 0)
        return -1;
    if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
        close(fd);
        return -1;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// The scroller's standard output and, for a pipe or a terminal whose reader is there, the end the
// test reads; -1 where there is none, or none could be made.
struct OutputEnds {
    int scroller = -1;
    int reader = -1;
};

OutputEnds open_output(const Run& run)
{
    OutputEnds ends;
    switch (run.output) {
    case Output::File: ends.scroller = file_holding(""); break;
    case Output::Terminal: {
        const PseudoTerminal pty = open_pseudo_terminal();
        ends = {.scroller = pty.open_terminal(), .reader = pty.primary};
        break;
    }
    case Output::Pipe:
    case Output::ClosedPipe:
    case Output::QuittingReader: {
        const Pipe pipe = open_pipe();
        ends = {.scroller = pipe.write_end, .reader = pipe.read_end};
        if (run.output == Output::ClosedPipe) {
            close(ends.reader);
            ends.reader = -1;
        }
        break;
    }
    }
    if (run.nonblocking)
        fcntl(ends.scroller, F_SETFL, fcntl(ends.scroller, F_GETFL) | O_NONBLOCK);
    return ends;
}

// The scroller, its clock sped up, on its own, as a user's shell starts it.
Command scroller_command(const Run& run)
{
    Command command{
        .argv = {SCROLLER},
        .environment = {std::string("LD_PRELOAD=") + LIBFAKETIME, "FAKETIME=" + faketime(figures::speedup)}};
    command.argv.insert(command.argv.end(), run.args.begin(), run.args.end());
    command.environment.insert(command.environment.end(), run.env.begin(), run.env.end());
    if (run.ignore_sigpipe)
        command.ignored_signals.push_back(SIGPIPE);
    return command;
}

// What the reader of a pipe or a terminal gets: all of it, or, when it stalls, nothing until the
// scroller's output is full and the scroller waits for room, then nothing while it watches the
// scroller wait, and then all of it in small pieces. The scroller's time limit starts anew after the
// watch, which is the test's own time.
std::string read_output(const Run& run, int reader, Deadline& deadline, pid_t scroller, Outcome& outcome)
{
    if (run.reader_stalls_ms == 0)
        return read_to_the_end(reader, deadline);
    const std::string thread = "/proc/" + std::to_string(scroller);
    wait_until_still(thread);
    outcome.while_stalled = watch_stalled(thread, std::chrono::milliseconds(run.reader_stalls_ms));
    outcome.out_nonblocking_while_stalled = does_not_block(scroller, STDOUT_FILENO);
    deadline = Deadline(time_limit);
    return read_to_the_end(reader, deadline, Reading::Slowly);
}

// The first bytes, as the quitting reader takes them before it goes.
std::string read_first_bytes(int reader, const Deadline& deadline)
{
    std::string first(quitting_reader_takes, '\0');
    pollfd ready{reader, POLLIN, 0};
    const ssize_t got =
        poll(&ready, 1, deadline.ms_left()) == 1 ? read(reader, first.data(), first.size()) : 0;
    first.resize(static_cast<std::size_t>(std::max<ssize_t>(0, got)));
    close(reader);
    return first;
}

Outcome run_scroller(const Run& run)
{
    Deadline deadline(time_limit);
    const Pipe err = open_pipe();
    const OutputEnds output = open_output(run);
    const int in = file_holding(run.input);
    if (err.read_end < 0 || output.scroller < 0 || in < 0) {
        ADD_FAILURE() << "cannot make the scroller's input and outputs";
        return {};
    }
    Command command = scroller_command(run);
    command.in = in;
    command.out = output.scroller;
    command.err = err.write_end;
    const pid_t child = start_child(command);
    close(in);
    close(err.write_end);
    if (run.output != Output::File)
        close(output.scroller);

    Outcome outcome;
    if (run.output == Output::Pipe || run.output == Output::Terminal)
        outcome.out = read_output(run, output.reader, deadline, child, outcome);
    if (run.output == Output::QuittingReader)
        outcome.out = read_first_bytes(output.reader, deadline);
    if (run.interrupt != 0) {
        wait_for_size(output.scroller, 2 * static_cast<long long>(figures::block));
        kill(child, run.interrupt);
    }
    outcome.err = read_to_the_end(err.read_end, deadline);
    const int status = wait_for_end(child, deadline, "the scroller");
    if (WIFEXITED(status))
        outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    if (run.output == Output::File) {
        lseek(output.scroller, 0, SEEK_SET);
        outcome.out = read_to_the_end(output.scroller, deadline);
    }
    return outcome;
}

struct DeliveryCase {
    std::string name;
    Run run;
};

class ScrollerDelivers : public testing::TestWithParam<DeliveryCase> {};

// A reader that stalls leaves the scroller asleep in the system until its output has room: nothing
// wakes it (slept_while_stalled says what it may do meanwhile), where a scroller that polled with a
// timeout would wake at each (its sped-up clock makes a timeout a thousand times shorter), and one
// that kept trying would make a write call whenever it got a processor.
TEST_P(ScrollerDelivers, TheWholeScrollAndExitsZero)
{
    const Outcome outcome = run_scroller(GetParam().run);

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.size(), figures::bytes);
    EXPECT_TRUE(same_bytes(outcome.out, expected_stream(scroll_text)))
        << "the bytes, against the expected frames";
    EXPECT_EQ(outcome.out.find('\n'), std::string::npos) << "a line feed was written";
    if (GetParam().run.reader_stalls_ms != 0) {
        EXPECT_TRUE(slept_while_stalled(outcome.while_stalled, "the scroller"));
    }
    if (GetParam().run.nonblocking) {
        // Its open file description is shared with the parent: the scroller must not change it.
        EXPECT_TRUE(outcome.out_nonblocking_while_stalled) << "the scroller made its output block";
    }
}

// The reader of a pipe or a terminal that does not block (as an event loop may hand it over, or a
// terminal a crashed program left so) reads nothing until the scroller waits for room, then for
// 1.5 s more: sped up, the scroller alone would end in 0.6 s.
const DeliveryCase deliveries[] = {
    {.name = "IntoANonBlockingPipeWhoseReaderStalls",
     .run = {.output = Output::Pipe, .nonblocking = true, .reader_stalls_ms = 1500}},
    {.name = "OnANonBlockingTerminalWhoseReaderStalls",
     .run = {.output = Output::Terminal, .nonblocking = true, .reader_stalls_ms = 1500}},
    {.name = "IgnoringEnvironment", .run = {.env = {"COLUMNS=20", "LINES=1", "TERM=dumb", "LC_ALL=C.UTF-8"}}},
    {.name = "IgnoringInput", .run = {.input = "q\nstop\n\x03\x04"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerDelivers, testing::ValuesIn(deliveries), case_name);

// How a run into a pipe that does not block, whose reader has gone, ends: by a signal (exit code -1),
// or with an exit code and an error line, at its first write after the reader has gone.
struct FailureCase {
    std::string name;
    Output output;
    bool ignore_sigpipe = false;
    int exit_code = -1;
    int signal = 0;
    std::string err{};
};

class ScrollerFails : public testing::TestWithParam<FailureCase> {};

// Its clock is sped up only so much (tests/figures) that it ends in about a second.
constexpr std::size_t stopping_speedup = figures::stopping_speedup;

TEST_P(ScrollerFails, WithTheSystemsReason)
{
    const FailureCase& expected = GetParam();
    ::Run run{.env = {"FAKETIME=" + faketime(stopping_speedup)},
              .output = expected.output,
              .nonblocking = true,
              .ignore_sigpipe = expected.ignore_sigpipe};
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = run_scroller(run);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Wall time, as a user waits for it: a busy machine, or QEMU, adds a few seconds at most to the
    // second a run that stops takes, and one that went on would take 57.
    EXPECT_LT(elapsed, time_limit) << "the scroller went on after its reader had gone";
    EXPECT_EQ(outcome.exit_code, expected.exit_code);
    EXPECT_EQ(outcome.signal, expected.signal);
    EXPECT_EQ(outcome.err, expected.err);
    EXPECT_TRUE(same_bytes(outcome.out, expected_stream(scroll_text).substr(0, outcome.out.size())))
        << "what the reader got, against the expected frames' start";
}

const FailureCase failures[] = {
    {.name = "IntoAClosedNonBlockingPipe", .output = Output::ClosedPipe, .exit_code = -1, .signal = SIGPIPE},
    {.name = "IntoANonBlockingReaderThatQuitsEarlyIgnoringSigpipe",
     .output = Output::QuittingReader,
     .ignore_sigpipe = true,
     .exit_code = 1,
     .signal = 0,
     .err = "scroller: write error: Broken pipe\n"},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerFails, testing::ValuesIn(failures), case_name);

// A signal the test sends the scroller mid-run.
struct SignalCase {
    std::string name;
    int signal;
};

class ScrollerInterrupted : public testing::TestWithParam<SignalCase> {};

// What was held in the stream's buffer is lost, but what reached the file is whole and exact.
TEST_P(ScrollerInterrupted, LeavesItsFileInWholeBlocksOfTheExpectedBytes)
{
    const Outcome outcome = run_scroller({.interrupt = GetParam().signal});

    EXPECT_EQ(outcome.signal, GetParam().signal) << "the run did not end by the signal";
    EXPECT_EQ(outcome.err, "");
    EXPECT_GE(outcome.out.size(), 2 * figures::block);
    EXPECT_LT(outcome.out.size(), figures::bytes);
    EXPECT_EQ(outcome.out.size() % figures::block, 0U);
    EXPECT_TRUE(same_bytes(outcome.out, expected_stream(scroll_text).substr(0, outcome.out.size())))
        << "the file, against the expected frames' start";
}

const SignalCase interrupts[] = {
    {.name = "ByCtrlC", .signal = SIGINT},
    {.name = "ByKill", .signal = SIGTERM},
    {.name = "ByItsTerminalClosing", .signal = SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerInterrupted, testing::ValuesIn(interrupts), case_name);

class ScrollerStopped : public testing::TestWithParam<SignalCase> {};

// At its real pace, on a pseudo-terminal, so every frame is read as it is written: the test stops
// the scroller about 10 ms into its fifth pause and lets it go on 20 ms later. Frame k cannot be
// written before k pauses of 100 ms have passed since the scroller started, and a reader that falls
// behind only sees frames later, never earlier; a pause cut short by the stop would bring the frame
// after it about 70 ms early.
TEST_P(ScrollerStopped, GoesOnAtItsPaceWithEveryFrameOnce)
{
    const PseudoTerminal pty = open_pseudo_terminal();
    ASSERT_GE(pty.primary, 0);
    const int terminal = pty.open_terminal();
    ASSERT_GE(terminal, 0);

    const Deadline deadline(time_limit);
    const Clock::time_point started = Clock::now();
    // A job of its own, as a shell would start it, so that SIGTSTP stops it.
    const pid_t child = start_child({.argv = {SCROLLER}, .out = terminal, .own_process_group = true});
    close(terminal);

    // Each frame starts with a carriage return; a frame is noted when the read that brought it ends.
    std::string output;
    std::vector<Clock::time_point> arrivals;
    const auto note_arrivals = [&] {
        arrivals.resize(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\r')),
                        Clock::now());
    };

    read_frames(pty.primary, output, 5, note_arrivals);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, GetParam().signal);
    const std::optional<int> stopped = wait_for(child, WUNTRACED, deadline);
    EXPECT_TRUE(stopped && WIFSTOPPED(*stopped)) << "the signal did not stop the scroller";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGCONT);
    read_frames(pty.primary, output, 12, note_arrivals);
    kill_and_wait(child);
    close(pty.primary);

    ASSERT_GE(arrivals.size(), 12U) << "the scroller did not go on";
    const std::string twelve_frames = expected_stream(scroll_text).substr(0, 12 * (figures::window + 1));
    EXPECT_TRUE(same_bytes(output.substr(0, twelve_frames.size()), twelve_frames))
        << "the first twelve frames: one lost, changed or written twice";
    for (std::size_t frame = 1; frame < 12; ++frame) {
        const auto came = std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[frame] - started);
        if (came < frame * pause_length) {
            ADD_FAILURE() << "frame " << frame << " came " << came.count()
                          << " ms after the start, before its " << (frame * pause_length).count()
                          << " ms of pauses could have passed";
            break;
        }
    }
}

const SignalCase stops[] = {
    {.name = "ByCtrlZ", .signal = SIGTSTP},
    {.name = "BySigstop", .signal = SIGSTOP},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerStopped, testing::ValuesIn(stops), case_name);

// The pace with no clock: strace records what the scroller asks of the system while it writes its
// first frames to a pseudo-terminal at its real pace. After each frame it must ask for one sleep of
// exactly 100 ms, so a pause made longer, or made twice, shows however busy the machine is.
TEST(ScrollerPace, AsksTheSystemForOneSleepOfExactly100msAfterEachFrame)
{
    const PseudoTerminal pty = open_pseudo_terminal();
    ASSERT_GE(pty.primary, 0);
    const int terminal = pty.open_terminal();
    ASSERT_GE(terminal, 0);
    char log[] = "/tmp/scroller-strace-XXXXXX";
    ASSERT_EQ(close(mkstemp(log)), 0);

    // strace and the scroller, a group of their own for the test to end.
    const pid_t child = start_child(
        {.argv = {STRACE, "-o", log, "-e", "trace=write,nanosleep,clock_nanosleep", "--", SCROLLER},
         .out = terminal,
         .own_process_group = true});
    close(terminal);
    std::string output;
    read_frames(pty.primary, output, 8);
    kill_and_wait(child);
    close(pty.primary);
    std::ifstream log_file(log);
    const std::string trace{std::istreambuf_iterator<char>(log_file), {}};
    std::remove(log);
    ASSERT_GE(std::count(output.begin(), output.end(), '\r'), 8) << "the scroller did not write eight frames";

    // Each call the trace shows, as "write" or the time a sleep asked for, up to the eighth write,
    // on one line.
    std::string calls;
    int writes = 0;
    const std::regex call(
        R"((write)\(1,|(?:clock_)?nanosleep\((?:CLOCK_\w+, 0, )?\{tv_sec=(\d+), tv_nsec=(\d+)\})");
    for (auto match = std::sregex_iterator(trace.begin(), trace.end(), call); match != std::sregex_iterator();
         ++match) {
        calls +=
            (*match)[1].matched ? "write" : "sleep " + (*match)[2].str() + " s " + (*match)[3].str() + " ns";
        if ((*match)[1].matched && ++writes == 8)
            break;
        calls += ", ";
    }
    std::string expected;
    const std::string sleep = "sleep " + std::to_string(figures::pause_ms / 1000) + " s " +
                              std::to_string(figures::pause_ms % 1000 * 1'000'000) + " ns";
    for (int frame = 0; frame < 7; ++frame)
        expected += "write, " + sleep + ", ";
    expected += "write";
    EXPECT_EQ(calls, expected) << "a sleep of " << figures::pause_ms
                               << " ms after each frame, as tests/figures pins pause_ms"
                               << (calls.empty() ? "; no call matched in the trace:\n" + trace : "");
}

} // namespace
