// The real scroller executable, with its pauses sped up a thousandfold by libfaketime, writing
// into real files, pipes and failing outputs.
#include "activity.h"
#include "expected.h"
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
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal: its primary end, for the test to read, and the path of the terminal itself.
struct PseudoTerminal {
    int primary = -1;
    std::string path;

    // What the terminal was given, once it holds `frames` carriage returns or 3 s after the last.
    [[nodiscard]] std::string read_frames(std::size_t frames) const
    {
        std::string output;
        char chunk[4096];
        for (pollfd ready{primary, POLLIN, 0};
             static_cast<std::size_t>(std::count(output.begin(), output.end(), '\r')) < frames &&
             poll(&ready, 1, 3000) == 1;) {
            const ssize_t got = read(primary, chunk, sizeof chunk);
            if (got <= 0)
                break;
            output.append(chunk, static_cast<std::size_t>(got));
        }
        return output;
    }
};

PseudoTerminal pseudo_terminal()
{
    const int primary = posix_openpt(O_RDWR | O_NOCTTY);
    if (primary < 0 || grantpt(primary) != 0 || unlockpt(primary) != 0)
        return {};
    return {primary, ptsname(primary)};
}

// Where the scroller's standard output goes. Terminal is a pseudo-terminal; ReadOnly, a descriptor
// open for reading only; ClosedPipe, a pipe whose reader has gone; QuittingReader, a pipe whose
// reader takes the first 100 bytes and goes, as `scroller | head -c 100` does.
enum class Output { File, Pipe, Terminal, FullDisk, ReadOnly, ClosedPipe, QuittingReader };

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
    // How long the test watched the scroller while its reader stalled, and what it asked of the
    // processor meanwhile.
    std::chrono::milliseconds stall_watched{};
    Activity while_stalled;
    int out_flags_while_stalled = 0; // the status flags of the scroller's standard output, as it held them
};

std::string read_all(int fd)
{
    std::string all;
    char chunk[65536];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        all.append(chunk, static_cast<std::size_t>(got));
    close(fd);
    return all;
}

// Everything the reader of a pipe or a terminal gets, read in small pieces a little apart.
std::string read_slowly(int fd)
{
    std::string all;
    char piece[1024];
    for (ssize_t got; (got = read(fd, piece, sizeof piece)) > 0;) {
        all.append(piece, static_cast<std::size_t>(got));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    close(fd);
    return all;
}

// The status flags (O_NONBLOCK among them) of a descriptor another process holds.
int status_flags_of(pid_t process, int fd)
{
    std::ifstream fdinfo("/proc/" + std::to_string(process) + "/fdinfo/" + std::to_string(fd));
    std::string name;
    std::string flags;
    while (fdinfo >> name >> flags && name != "flags:") {
    }
    return flags.empty() ? 0 : static_cast<int>(std::stol(flags, nullptr, 8));
}

long long size_of(int fd)
{
    struct stat status {};
    fstat(fd, &status);
    return status.st_size;
}

// Waits, for at most five seconds, until the file holds at least `bytes`.
void wait_for(int fd, long long bytes)
{
    for (int poll = 0; poll < 5000 && size_of(fd) < bytes; ++poll)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A scratch file holding `contents`, open for reading and writing from its start, gone once closed.
int scratch_file(const std::string& contents)
{
    char path[] = "/tmp/scroller-test-XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
        close(fd);
        return -1;
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

Outcome run_scroller(const Run& run)
{
    int out_pipe[2] = {-1, -1};
    int err_pipe[2];
    if (pipe(err_pipe) != 0)
        return {};
    int out = -1;
    int terminal = -1; // the primary end of the pseudo-terminal, which the test reads
    switch (run.output) {
    case Output::File: out = scratch_file(""); break;
    case Output::Terminal: {
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
            return {};
        out = open(ptsname(terminal), O_WRONLY | O_NOCTTY);
        break;
    }
    case Output::FullDisk: out = open("/dev/full", O_WRONLY); break;
    case Output::ReadOnly: out = open("/dev/null", O_RDONLY); break;
    case Output::Pipe:
    case Output::ClosedPipe:
    case Output::QuittingReader:
        if (pipe(out_pipe) != 0)
            return {};
        out = out_pipe[1];
        if (run.output == Output::ClosedPipe)
            close(out_pipe[0]);
        break;
    }
    if (run.nonblocking)
        fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    const int in = scratch_file(run.input);

    std::vector<std::string> args{SCROLLER};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](std::string& arg) { return arg.data(); });
    argv.push_back(nullptr);
    std::vector<std::string> env = run.env;

    const pid_t child = fork();
    if (child == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        if (out_pipe[0] >= 0)
            close(out_pipe[0]); // the test is the only reader
        if (terminal >= 0)
            close(terminal);
        // The signals as a user's shell leaves them, whatever the test runner ignores.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        std::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        setenv("LD_PRELOAD", LIBFAKETIME, 1);
        setenv("FAKETIME", "+0 x1000", 1);
        for (auto& variable : env)
            putenv(variable.data());
        execv(SCROLLER, argv.data());
        _exit(127);
    }
    close(in);
    close(err_pipe[1]);
    Outcome outcome;
    if (run.output == Output::Pipe || run.output == Output::Terminal) {
        close(out);
        const int reader = run.output == Output::Pipe ? out_pipe[0] : terminal;
        if (run.reader_stalls_ms > 0) {
            // The reader reads nothing until the scroller's output is full and it waits for room,
            // then watches it wait.
            const std::string scroller = "/proc/" + std::to_string(child) + "/schedstat";
            wait_until_still(scroller);
            const Activity before = activity_of(scroller);
            outcome.stall_watched = std::chrono::milliseconds(run.reader_stalls_ms);
            std::this_thread::sleep_for(outcome.stall_watched);
            outcome.while_stalled = activity_of(scroller) - before;
            outcome.out_flags_while_stalled = status_flags_of(child, STDOUT_FILENO);
            outcome.out = read_slowly(reader);
        } else {
            outcome.out = read_all(reader);
        }
    }
    if (run.output == Output::QuittingReader) {
        close(out_pipe[1]);
        outcome.out.resize(100);
        outcome.out.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, read(out_pipe[0], outcome.out.data(), outcome.out.size()))));
        close(out_pipe[0]);
    }
    if (run.interrupt != 0) {
        wait_for(out, 2 * static_cast<long long>(figures::block));
        kill(child, run.interrupt);
    }
    outcome.err = read_all(err_pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        outcome.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    if (run.output == Output::File) {
        lseek(out, 0, SEEK_SET);
        outcome.out = read_all(out);
    } else if (run.output != Output::Pipe && run.output != Output::Terminal &&
               run.output != Output::QuittingReader) {
        close(out);
    }
    return outcome;
}

struct DeliveryCase {
    std::string name;
    Run run;
};

void PrintTo(const DeliveryCase& delivery, std::ostream* out)
{
    *out << delivery.name;
}

class ScrollerDelivers : public testing::TestWithParam<DeliveryCase> {};

// A reader that stalls leaves the scroller asleep in the system until its output has room: it may
// be runnable a tenth of the stall and wake once every 10 ms, where a scroller that kept trying would
// be runnable all along, and one that polled with a timeout would wake far more often.
TEST_P(ScrollerDelivers, TheWholeScrollAndExitsZero)
{
    const Outcome outcome = run_scroller(GetParam().run);

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.size(), figures::bytes);
    EXPECT_TRUE(outcome.out == expected_stream(scroll_text)) << "the bytes differ from the expected frames";
    EXPECT_EQ(outcome.out.find('\n'), std::string::npos) << "a line feed was written";
    EXPECT_LE(outcome.while_stalled.runnable * 10, outcome.stall_watched)
        << "the scroller kept the processor busy while its reader stalled";
    EXPECT_LE(outcome.while_stalled.runs * 10, outcome.stall_watched.count())
        << "the scroller kept waking while its reader stalled";
    if (GetParam().run.nonblocking) {
        // Its open file description is shared with the parent: the scroller must not change it.
        EXPECT_NE(outcome.out_flags_while_stalled & O_NONBLOCK, 0) << "the scroller made its output block";
    }
}

// The reader of a pipe or a terminal that does not block (as an event loop may hand it over, or a
// terminal a crashed program left so) reads nothing until the scroller waits for room, then for
// 1.5 s more: sped up a thousandfold, the scroller alone would end in 0.6 s.
const DeliveryCase deliveries[] = {
    {"IntoAFile", {}},
    {"IntoAPipe", {.output = Output::Pipe}},
    {"IntoANonBlockingPipeWhoseReaderStalls",
     {.output = Output::Pipe, .nonblocking = true, .reader_stalls_ms = 1500}},
    {"OnANonBlockingTerminalWhoseReaderStalls",
     {.output = Output::Terminal, .nonblocking = true, .reader_stalls_ms = 1500}},
    {"IgnoringArguments", {.args = {"--help", "-n", "5", "other text"}}},
    {"IgnoringEnvironment", {.env = {"COLUMNS=20", "LINES=1", "TERM=dumb", "LC_ALL=C.UTF-8"}}},
    {"IgnoringInput", {.input = "q\nstop\n\x03\x04"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerDelivers, testing::ValuesIn(deliveries),
                         [](const auto& instance) { return instance.param.name; });

struct FailureCase {
    std::string name;
    Output output;
    bool nonblocking;
    bool ignore_sigpipe;
    bool stops_at_once;
    int exit_code;
    int signal;
    std::string err;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class ScrollerFails : public testing::TestWithParam<FailureCase> {};

// A run that stops at once does so at its first write after the reader has gone. Its clock is sped
// up only ten times, so that it ends in about a second where the whole scroll would take 57.
TEST_P(ScrollerFails, WithTheSystemsReason)
{
    const FailureCase& expected = GetParam();
    ::Run run{.output = expected.output,
              .nonblocking = expected.nonblocking,
              .ignore_sigpipe = expected.ignore_sigpipe};
    if (expected.stops_at_once)
        run.env = {"FAKETIME=+0 x10"};
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = run_scroller(run);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    if (expected.stops_at_once) {
        EXPECT_LT(elapsed, std::chrono::seconds(10)) << "the scroller went on after its reader had gone";
    }
    EXPECT_EQ(outcome.exit_code, expected.exit_code);
    EXPECT_EQ(outcome.signal, expected.signal);
    EXPECT_EQ(outcome.err, expected.err);
    EXPECT_TRUE(outcome.out == expected_stream(scroll_text).substr(0, outcome.out.size()))
        << "what the reader got differs from the expected frames";
}

const FailureCase failures[] = {
    {"IntoAFullDisk", Output::FullDisk, false, false, false, 1, 0,
     "scroller: write error: No space left on device\n"},
    {"IntoAReadOnlyDescriptor", Output::ReadOnly, false, false, false, 1, 0,
     "scroller: write error: Bad file descriptor\n"},
    {"IntoAClosedPipe", Output::ClosedPipe, false, false, true, -1, SIGPIPE, ""},
    {"IntoAReaderThatQuitsEarly", Output::QuittingReader, false, false, true, -1, SIGPIPE, ""},
    {"IntoAClosedPipeIgnoringSigpipe", Output::ClosedPipe, false, true, true, 1, 0,
     "scroller: write error: Broken pipe\n"},
    {"IntoAReaderThatQuitsEarlyIgnoringSigpipe", Output::QuittingReader, false, true, true, 1, 0,
     "scroller: write error: Broken pipe\n"},
    {"IntoAClosedNonBlockingPipe", Output::ClosedPipe, true, false, true, -1, SIGPIPE, ""},
    {"IntoANonBlockingReaderThatQuitsEarlyIgnoringSigpipe", Output::QuittingReader, true, true, true, 1, 0,
     "scroller: write error: Broken pipe\n"},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerFails, testing::ValuesIn(failures),
                         [](const auto& instance) { return instance.param.name; });

// A signal the test sends the scroller mid-run.
struct SignalCase {
    std::string name;
    int signal;
};

void PrintTo(const SignalCase& signal_case, std::ostream* out)
{
    *out << signal_case.name;
}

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
    EXPECT_TRUE(outcome.out == expected_stream(scroll_text).substr(0, outcome.out.size()))
        << "the file differs from the expected frames";
}

const SignalCase interrupts[] = {
    {"ByCtrlC", SIGINT},
    {"ByKill", SIGTERM},
    {"ByItsTerminalClosing", SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerInterrupted, testing::ValuesIn(interrupts),
                         [](const auto& instance) { return instance.param.name; });

class ScrollerStopped : public testing::TestWithParam<SignalCase> {};

// At its real pace, on a pseudo-terminal, so every frame is read as it is written: the test stops
// the scroller about 10 ms into its fifth pause and lets it go on 20 ms later. Frame k cannot be
// written before k pauses of 100 ms have passed since the scroller started, and a reader that falls
// behind only sees frames later, never earlier; a pause cut short by the stop would bring the frame
// after it about 70 ms early.
TEST_P(ScrollerStopped, GoesOnAtItsPaceWithEveryFrameOnce)
{
    const PseudoTerminal pty = pseudo_terminal();
    ASSERT_GE(pty.primary, 0);
    const int primary = pty.primary;
    const int terminal = open(pty.path.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    using clock = std::chrono::steady_clock;
    const clock::time_point started = clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0); // a job of its own, as a shell would start it, so that SIGTSTP stops it
        dup2(terminal, STDOUT_FILENO);
        close(terminal);
        close(primary);
        for (const int signal : {SIGTSTP, SIGCONT})
            std::signal(signal, SIG_DFL);
        execl(SCROLLER, SCROLLER, nullptr);
        _exit(127);
    }
    close(terminal);

    // Each frame starts with a carriage return; a frame is noted when the read that brought it ends.
    std::string output;
    std::vector<clock::time_point> arrivals;
    const auto read_frames = [&](std::size_t frames) {
        char chunk[4096];
        for (pollfd ready{primary, POLLIN, 0}; arrivals.size() < frames && poll(&ready, 1, 3000) == 1;) {
            const ssize_t got = read(primary, chunk, sizeof chunk);
            if (got <= 0)
                return;
            output.append(chunk, static_cast<std::size_t>(got));
            arrivals.resize(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\r')),
                            clock::now());
        }
    };

    read_frames(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, GetParam().signal);
    int status = 0;
    waitpid(child, &status, WUNTRACED);
    EXPECT_TRUE(WIFSTOPPED(status)) << "the signal did not stop the scroller";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGCONT);
    read_frames(12);
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(primary);

    ASSERT_GE(arrivals.size(), 12U) << "the scroller did not go on";
    const std::string twelve_frames = expected_stream(scroll_text).substr(0, 12 * (figures::window + 1));
    EXPECT_TRUE(output.substr(0, twelve_frames.size()) == twelve_frames)
        << "a frame was lost, changed or written twice";
    for (std::size_t frame = 1; frame < 12; ++frame) {
        EXPECT_GE(arrivals[frame] - started, frame * std::chrono::milliseconds(100))
            << "frame " << frame << " came before the pauses ahead of it could have passed";
    }
}

const SignalCase stops[] = {
    {"ByCtrlZ", SIGTSTP},
    {"BySigstop", SIGSTOP},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerStopped, testing::ValuesIn(stops),
                         [](const auto& instance) { return instance.param.name; });

// The pace with no clock: strace records what the scroller asks of the system while it writes its
// first frames to a pseudo-terminal at its real pace. After each frame it must ask for one sleep of
// exactly 100 ms, so a pause made longer, or made twice, shows however busy the machine is.
TEST(ScrollerPace, AsksTheSystemForOneSleepOfExactly100msAfterEachFrame)
{
    const PseudoTerminal pty = pseudo_terminal();
    ASSERT_GE(pty.primary, 0);
    char log[] = "/tmp/scroller-strace-XXXXXX";
    ASSERT_EQ(close(mkstemp(log)), 0);

    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0); // strace and the scroller, a group of their own for the test to end
        const int terminal = open(pty.path.c_str(), O_WRONLY | O_NOCTTY);
        dup2(terminal, STDOUT_FILENO);
        execl(STRACE, STRACE, "-o", log, "-e", "trace=write,nanosleep,clock_nanosleep", "--", SCROLLER,
              nullptr);
        _exit(127);
    }
    const std::string output = pty.read_frames(8);
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pty.primary);
    std::ifstream log_file(log);
    const std::string trace{std::istreambuf_iterator<char>(log_file), {}};
    std::remove(log);
    ASSERT_GE(std::count(output.begin(), output.end(), '\r'), 8) << "the scroller did not write eight frames";

    // Each call the trace shows, as "write" or the time a sleep asked for, up to the eighth write.
    std::vector<std::string> calls;
    const std::regex call(
        R"((write)\(1,|(?:clock_)?nanosleep\((?:CLOCK_\w+, 0, )?\{tv_sec=(\d+), tv_nsec=(\d+)\})");
    for (auto match = std::sregex_iterator(trace.begin(), trace.end(), call); match != std::sregex_iterator();
         ++match) {
        calls.push_back(
            (*match)[1].matched ? "write" : "sleep " + (*match)[2].str() + " s " + (*match)[3].str() + " ns");
        if (std::count(calls.begin(), calls.end(), "write") == 8)
            break;
    }
    std::vector<std::string> expected;
    const std::string sleep = "sleep " + std::to_string(figures::pause_ms / 1000) + " s " +
                              std::to_string(figures::pause_ms % 1000 * 1'000'000) + " ns";
    for (int frame = 0; frame < 7; ++frame)
        expected.insert(expected.end(), {"write", sleep});
    expected.emplace_back("write");
    EXPECT_EQ(calls, expected) << "the trace:\n" << trace;
}

} // namespace
