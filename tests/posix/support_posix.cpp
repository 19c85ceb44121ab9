/*
 * Gives the tests what they need to drive a writer from outside: a pseudo-terminal to read it
 * through, counters from /proc to tell waiting from spinning, and a forked child to run it in. For
 * a stall, wait_until_still comes first, then watch_stalled takes the difference of two
 * activity_of readings, and slept_while_stalled judges it against limits. For a child, start_child
 * hands back a pid that wait_for, wait_for_end or kill_and_wait later reaps. A Deadline is passed
 * by reference, so several calls can draw on the same time limit.
 */
#include "posix/support_posix.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>
#include <unistd.h>

int PseudoTerminal::open_terminal() const
{
    return primary < 0 ? -1 : open(path.c_str(), O_WRONLY | O_NOCTTY);
}

PseudoTerminal open_pseudo_terminal()
{
    const int primary = posix_openpt(O_RDWR | O_NOCTTY);
    if (primary < 0)
        return {};
    if (grantpt(primary) != 0 || unlockpt(primary) != 0) {
        close(primary);
        return {};
    }
    // ptsname returns a buffer that a later call may overwrite; the string keeps its own copy. The
    // caller owns the primary descriptor from here on.
    return {.primary = primary, .path = ptsname(primary)};
}

// Carriage returns already in `output` count too, so a second call with the same string asks for a
// total, not for that many more. The 3 s run anew for each wait. A hang-up also makes poll return
// 1, and the read after it then ends the loop.
void read_frames(int fd, std::string& output, std::size_t frames,
                 const std::function<void()>& after_each_read)
{
    char chunk[4096];
    for (pollfd ready{fd, POLLIN, 0};
         static_cast<std::size_t>(std::count(output.begin(), output.end(), '\r')) < frames &&
         poll(&ready, 1, 3000) == 1;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return;
        output.append(chunk, static_cast<std::size_t>(got));
        if (after_each_read)
            after_each_read();
    }
}

namespace {

// The number after `name` in a /proc file of name-value lines, 0 if it has none.
long long field_of(const std::string& file, std::string_view name)
{
    // Words are compared whole, so `name` must include the colon that ends it in /proc. A file
    // that cannot be opened yields no words and so 0.
    std::ifstream lines(file);
    for (std::string word; lines >> word;) {
        if (word == name) {
            long long value = 0;
            lines >> value;
            return value;
        }
    }
    return 0;
}

} // namespace

Activity activity_of(const std::string& thread)
{
    long long processor_ns = 0;
    std::ifstream(thread + "/schedstat") >> processor_ns; // then its time waiting for a processor
    return {.processor_time = std::chrono::nanoseconds(processor_ns),
            .sleeps = field_of(thread + "/status", "voluntary_ctxt_switches:"),
            .writes = field_of(thread + "/io", "syscw:"),
            .written = field_of(thread + "/io", "wchar:")};
}

Activity operator-(const Activity& later, const Activity& earlier)
{
    return {later.processor_time - earlier.processor_time, later.sleeps - earlier.sleeps,
            later.writes - earlier.writes, later.written - earlier.written};
}

std::ostream& operator<<(std::ostream& out, const Activity& activity)
{
    return out << std::chrono::duration_cast<std::chrono::microseconds>(activity.processor_time).count()
               << " us on a processor, " << activity.sleeps << " sleeps, " << activity.writes
               << " write calls, " << activity.written << " bytes written";
}

void wait_until_still(const std::string& thread)
{
    Activity last = activity_of(thread);
    for (int look = 0; look < 50; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Activity now = activity_of(thread);
        if (now.processor_time == last.processor_time && now.sleeps == last.sleeps)
            return;
        // Each look is compared with the one just before, so work done early does not keep a
        // thread that has since gone still from passing.
        last = now;
    }
}

Stall watch_stalled(const std::string& thread, std::chrono::milliseconds span,
                    const std::function<long long()>& alarms)
{
    const auto alarms_now = [&alarms] { return alarms ? alarms() : 0; };
    Stall stall;
    stall.span = span;
    // The last moment at which another watch may begin: with a span of 1,000 ms, a watch that
    // bytes cut short at 2.9 s is followed by one more, which ends at about 3.9 s.
    for (const Clock::time_point last_start = Clock::now() + 3 * span;;) {
        ++stall.watches;
        const Activity before = activity_of(thread);
        const long long alarms_before = alarms_now();
        const Clock::time_point start = Clock::now();
        // Looked at every 50 ms, so that a watch in which bytes go out starts over soon.
        bool wrote = false;
        while (!wrote && Clock::now() - start < span) {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(std::chrono::milliseconds(50), span - (Clock::now() - start)));
            wrote = activity_of(thread).written != before.written;
        }
        // Read again after the loop, so bytes that went out since its last look still count
        // against this watch.
        stall.activity = activity_of(thread) - before;
        stall.alarms = alarms_now() - alarms_before;
        if (stall.activity.written == 0 || Clock::now() >= last_start)
            return stall;
    }
}

testing::AssertionResult slept_while_stalled(const Stall& stall, std::string_view writer)
{
    const Activity& did = stall.activity;
    std::string broken;
    // Adds each limit exceeded to one message, so that a failure shows all of them together.
    const auto compare = [&broken](long long measured, long long most, const std::string& what) {
        if (measured > most)
            broken += "\n  " + what + ": " + std::to_string(measured) + ", more than " + std::to_string(most);
    };
    if (did.written != 0) {
        return testing::AssertionFailure() << "no stall was seen: in the time of 4 spans of "
                                           << stall.span.count() << " ms, bytes went out in each of the "
                                           << stall.watches << " watches begun, the last: " << did;
    }
    // Whole fiftieths only: a span of 1,000 ms gives 20, and with 3 alarms the writer may sleep 3
    // + 20 + 5 = 28 times.
    const long long fiftieths = stall.span / std::chrono::milliseconds(50);
    compare(did.sleeps, stall.alarms + fiftieths + 5,
            "sleeps, against one for each of the " + std::to_string(stall.alarms) +
                " alarms, one for each 50 ms (" + std::to_string(fiftieths) + ") and 5 besides");
    // This limit and the next grow with the sleeps measured, not with those allowed: 10 sleeps
    // permit 13 write calls and 15,000 microseconds.
    compare(did.writes, did.sleeps + 3, "write calls, against one for each of its sleeps and 3 besides");
    const auto processor_us =
        std::chrono::duration_cast<std::chrono::microseconds>(did.processor_time).count();
    compare(processor_us, (did.sleeps + 5) * 1000,
            "microseconds on a processor, against 1,000 for each of its sleeps and 5,000 besides");
    if (broken.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "in " << stall.span.count() << " ms without a byte written (watch "
                                       << stall.watches << "), " << writer << " did " << did << ":" << broken;
}

int Deadline::ms_left() const
{
    // Rounded up, so that 0.4 ms left still waits 1 ms instead of polling without a wait. The
    // floor of 0 matters as well, since poll takes a negative timeout as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

std::string read_to_the_end(int fd, const Deadline& deadline, Reading reading)
{
    std::string all;
    char chunk[65536];
    const std::size_t piece = reading == Reading::Slowly ? 1024 : sizeof chunk;
    for (pollfd ready{fd, POLLIN, 0}; poll(&ready, 1, deadline.ms_left()) == 1;) {
        const ssize_t got = read(fd, chunk, piece);
        if (got <= 0)
            break; // the end, or a terminal whose other end is closed (EIO)
        all.append(chunk, static_cast<std::size_t>(got));
        if (reading == Reading::Slowly)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    close(fd);
    return all;
}

pid_t start_child(const Command& command)
{
    // Everything the child needs is made before it starts: after fork it only hands over and execs.
    std::vector<std::string> args = command.argv;
    // These pointers lead into `args`, which must stay alive and unchanged until execv.
    std::vector<char*> argv;
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](std::string& arg) { return arg.data(); });
    argv.push_back(nullptr);
    std::vector<std::string> environment = command.environment;

    const pid_t child = fork();
    if (child != 0)
        return child;
    if (command.own_process_group)
        setpgid(0, 0);
    // The signal mask passes through both fork and execv, so a signal blocked in the test would
    // stay blocked in the program.
    sigset_t none{};
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ignored signals stay ignored across execv. The defaults come first, or they would undo the
    // ones the command asks to ignore.
    for (int signal = 1; signal < NSIG; ++signal)
        std::signal(signal, SIG_DFL); // whatever the test runner ignores
    for (const int signal : command.ignored_signals)
        std::signal(signal, SIG_IGN);
    const int standard[] = {command.in, command.out, command.err};
    // Done in the order 0, 1, 2, so an `err` of 1 follows the output just put in place, and before
    // the closing below, which takes the originals.
    for (int fd = 0; fd < 3; ++fd)
        if (standard[fd] >= 0)
            dup2(standard[fd], fd);
    // The test's other descriptors stay with the test: a pipe whose reader the child held would never
    // lose its reader.
    if (close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
    // putenv keeps the pointer instead of copying, so `environment` has to last until execv.
    for (auto& variable : environment)
        putenv(variable.data());
    execv(argv[0], argv.data());
    // Reached only if execv failed, which the parent sees as exit status 127, not as a -1 from
    // start_child. _exit leaves the stdio buffers copied from the test unflushed, so its output
    // does not appear twice.
    _exit(127);
}

// Asks for the status before looking at the clock, so a child that has already ended is reported
// even past the deadline. A waitpid error also gives nothing.
std::optional<int> wait_for(pid_t child, int options, const Deadline& deadline)
{
    for (;;) {
        int status = 0;
        const pid_t changed = waitpid(child, &status, options | WNOHANG);
        if (changed == child)
            return status;
        if (changed < 0 || Clock::now() >= deadline.at)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// `child` must be a real pid, never the -1 of a failed start: kill takes -1 as every process it
// may signal. The wait needs no limit because SIGKILL cannot be caught or ignored.
int kill_and_wait(pid_t child)
{
    kill(-child, SIGKILL); // its process group, if it has one of its own
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

int wait_for_end(pid_t child, const Deadline& deadline, std::string_view name)
{
    if (const std::optional<int> status = wait_for(child, 0, deadline))
        return *status;
    const int status = kill_and_wait(child);
    ADD_FAILURE() << name << " did not end within " << deadline.limit.count() << " s: it hung";
    return status;
}

std::string faketime(std::size_t times)
{
    return "+0 x" + std::to_string(times);
}
