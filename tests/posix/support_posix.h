#pragma once

// What the C++ tests share on POSIX systems: pseudo-terminals, what a thread does on the processor,
// and programs run in a child process within a time limit.
#include "support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

using Clock = std::chrono::steady_clock;

// A pseudo-terminal: its primary end, for the test to read, and the path of the terminal itself.
struct PseudoTerminal {
    int primary = -1;
    std::string path;

    // The terminal, opened for writing and not as a controlling terminal; -1 if it cannot be.
    [[nodiscard]] int open_terminal() const;
};
// A new pseudo-terminal, its primary -1 where none could be made.
PseudoTerminal open_pseudo_terminal();

// Reads what `fd` brings onto `output` until it holds `frames` carriage returns (one a frame), or
// nothing has come for 3 s; calls `after_each_read` after each read that brought something.
void read_frames(int fd, std::string& output, std::size_t frames,
                 const std::function<void()>& after_each_read = {});

// What a thread has done, as the kernel accounts it in /proc: the processor time it used, how many
// times it went to sleep (its voluntary context switches: once for each wait a wake-up ends), the
// write calls it made, whether or not they took a byte, and the bytes they took. None counts the
// time it waited for a processor, which a busy machine stretches, nor a preemption: a thread that
// never sleeps shows its own work, not what else the machine is doing.
struct Activity {
    std::chrono::nanoseconds processor_time{};
    long long sleeps = 0;
    long long writes = 0;
    long long written = 0;
};

// The activity of the thread whose directory in /proc is `thread`: /proc/PID for a process's first
// thread, /proc/self/task/TID for one of this process's. (Its write calls and bytes are the whole
// process's for /proc/PID, whose other threads here write nothing.)
Activity activity_of(const std::string& thread);
Activity operator-(const Activity& later, const Activity& earlier);
// As a test's message shows it: "<microseconds> us on a processor, <sleeps> sleeps, <writes> write
// calls, <bytes> bytes written".
std::ostream& operator<<(std::ostream& out, const Activity& activity);

// Waits until the thread has neither run nor slept anew for 100 ms, as a writer whose output is full
// and who waits for room does not, but for 5 s at most: a writer that never waits still gets watched,
// and fails.
void wait_until_still(const std::string& thread);

// What a writer did while its reader stalled: over a span in which it wrote nothing, with the alarms
// (or whatever else the test counts) that came meanwhile.
struct Stall {
    std::chrono::milliseconds span{};
    Activity activity;
    long long alarms = 0;
    int watches = 0; // how many were begun, this one the last
};

// Watches the writer for `span`, once wait_until_still has seen it still. A watch in which it still
// wrote saw no stall yet: its output was not full (a busy machine had kept it from filling it), or
// the kernel made room late (a terminal's, moving what it holds on). It starts over as soon as bytes
// go out, until 4 spans have passed, and then the last is returned, bytes and all. `alarms` is read
// as each watch begins and ends.
Stall watch_stalled(const std::string& thread, std::chrono::milliseconds span,
                    const std::function<long long()>& alarms = {});

// Whether a writer slept through its reader's stall as one that waits in the system for room does.
// In a span without a byte written, it may go to sleep once for each alarm, once for each 50 ms and
// 5 times besides (one that polls with a 10 ms timeout wakes at each, five times as often; QEMU's
// own threads, which the emulated one waits for on a busy machine, make a few); make one write
// call for each of those sleeps and 3 besides (one that retries at once makes thousands, and never
// sleeps); and use the processor for 1 ms for each sleep and 5 ms besides (one that retries uses it
// whenever it gets it). A wake-up costs the writer a few tens of microseconds of the processor,
// under QEMU less than a hundred, busy machine or not: an emulator or a busy machine makes the
// writer slower, but not ten times, and adds no write call.
testing::AssertionResult slept_while_stalled(const Stall& stall, std::string_view writer);

// A time limit, from when it is made.
struct Deadline {
    explicit Deadline(std::chrono::seconds time_limit) : limit(time_limit), at(Clock::now() + time_limit) {}
    // What is left of it, in whole milliseconds, none once it has passed: a timeout for poll.
    [[nodiscard]] int ms_left() const;

    std::chrono::seconds limit;
    Clock::time_point at;
};

// Everything `fd` brings until its writers have all closed it, or until `deadline`; then closes it.
// Read slowly, it is read in small pieces a little apart, as a slow reader reads.
enum class Reading { AtOnce, Slowly };
std::string read_to_the_end(int fd, const Deadline& deadline, Reading reading = Reading::AtOnce);

// A program for the test to run in a child process.
struct Command {
    std::vector<std::string> argv;          // the program's path first
    std::vector<std::string> environment{}; // NAME=value, added to the test's own in this order
    int in = -1;                            // the descriptors it gets as its standard input, output and
    int out = -1;                           // error; -1 leaves the test's own
    int err = -1;
    std::vector<int> ignored_signals{}; // every other signal at its default, as a user's shell leaves them
    bool own_process_group = false;     // a job of its own, as a shell starts one, and what it starts with it
};

// The child running `command`, which holds no other descriptor of the test's; -1 if none could start.
pid_t start_child(const Command& command);

// The child's wait status once it has ended, or with WUNTRACED in `options` stopped, or nothing if it
// has not by `deadline`.
std::optional<int> wait_for(pid_t child, int options, const Deadline& deadline);

// Ends the child and what it started in its own process group; its wait status.
int kill_and_wait(pid_t child);

// The child's wait status once it has ended. One still running at `deadline` is killed, and the test
// fails with one line: "<name> did not end within <limit>: it hung".
int wait_for_end(pid_t child, const Deadline& deadline, std::string_view name);

// libfaketime's clock (FAKETIME=...) that starts now and runs `times` as fast as real time.
std::string faketime(std::size_t times);
