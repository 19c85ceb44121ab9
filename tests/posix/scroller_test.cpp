// The real scroller executable, with its pauses sped up a thousandfold by libfaketime, writing
// into real files, pipes and failing outputs.
#include "expected.h"
#include "scroll_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Where the scroller's standard output goes. ReadOnly is a descriptor open for reading only;
// ClosedPipe, a pipe whose reader has gone.
enum class Output { File, Pipe, FullDisk, ReadOnly, ClosedPipe };

struct Run {
    std::vector<std::string> args{}; // after the program's name
    std::vector<std::string> env{};  // added to the test's own, with the sped-up clock
    std::string input{};             // what standard input holds
    Output output = Output::File;
    bool ignore_sigpipe = false;
};

struct Outcome {
    int exit_code = -1; // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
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

// A scratch file holding `contents`, open for reading and writing from its start, gone once closed.
int scratch_file(const std::string& contents)
{
    char path[] = "/tmp/scroller-test-XXXXXX";
    const int fd = mkstemp(path);
    unlink(path);
    if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
        return -1;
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
    switch (run.output) {
    case Output::File: out = scratch_file(""); break;
    case Output::FullDisk: out = open("/dev/full", O_WRONLY); break;
    case Output::ReadOnly: out = open("/dev/null", O_RDONLY); break;
    case Output::Pipe:
    case Output::ClosedPipe:
        if (pipe(out_pipe) != 0)
            return {};
        out = out_pipe[1];
        if (run.output == Output::ClosedPipe)
            close(out_pipe[0]);
        break;
    }
    const int in = scratch_file(run.input);

    std::vector<std::string> args{SCROLLER};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = run.env;

    const pid_t child = fork();
    if (child == 0) {
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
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
    if (run.output == Output::Pipe) {
        close(out_pipe[1]);
        outcome.out = read_all(out_pipe[0]);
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
    } else if (run.output != Output::Pipe) {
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

TEST_P(ScrollerDelivers, TheWholeScrollAndExitsZero)
{
    ASSERT_EQ(access(LIBFAKETIME, R_OK), 0) << "libfaketime is missing; tests/run.sh installs it";
    const Outcome outcome = run_scroller(GetParam().run);

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out.size(), 450220U);
    EXPECT_TRUE(outcome.out == expected_stream(scroll_text)) << "the bytes differ from the expected frames";
    EXPECT_EQ(outcome.out.find('\n'), std::string::npos) << "a line feed was written";
}

const DeliveryCase deliveries[] = {
    {"IntoAFile", {}},
    {"IntoAPipe", {.output = Output::Pipe}},
    {"IgnoringArguments", {.args = {"--help", "-n", "5", "other text"}}},
    {"IgnoringEnvironment", {.env = {"COLUMNS=20", "LINES=1", "TERM=dumb", "LC_ALL=C.UTF-8"}}},
    {"IgnoringInput", {.input = "q\nstop\n\x03\x04"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerDelivers, testing::ValuesIn(deliveries),
                         [](const auto& instance) { return instance.param.name; });

struct FailureCase {
    std::string name;
    Output output;
    bool ignore_sigpipe;
    int exit_code;
    int signal;
    std::string err;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class ScrollerFails : public testing::TestWithParam<FailureCase> {};

TEST_P(ScrollerFails, WithTheSystemsReason)
{
    ASSERT_EQ(access(LIBFAKETIME, R_OK), 0) << "libfaketime is missing; tests/run.sh installs it";
    const FailureCase& expected = GetParam();
    const Outcome outcome =
        run_scroller({.output = expected.output, .ignore_sigpipe = expected.ignore_sigpipe});

    EXPECT_EQ(outcome.exit_code, expected.exit_code);
    EXPECT_EQ(outcome.signal, expected.signal);
    EXPECT_EQ(outcome.err, expected.err);
}

const FailureCase failures[] = {
    {"IntoAFullDisk", Output::FullDisk, false, 1, 0, "scroller: write error: No space left on device\n"},
    {"IntoAReadOnlyDescriptor", Output::ReadOnly, false, 1, 0,
     "scroller: write error: Bad file descriptor\n"},
    {"IntoAClosedPipeIgnoringSigpipe", Output::ClosedPipe, true, 1, 0,
     "scroller: write error: Broken pipe\n"},
    {"IntoAClosedPipe", Output::ClosedPipe, false, -1, SIGPIPE, ""},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScrollerFails, testing::ValuesIn(failures),
                         [](const auto& instance) { return instance.param.name; });

} // namespace
