#pragma once

// What the C++ tests share on POSIX systems: pseudo-terminals, what a thread does on the processor,
// and programs run in a child process within a time limit.
#include "support.h"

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
// times it went to sleep (its voluntary context switches: once for each wait a wake-up ends), and
// the bytes its writes took. None counts the time it waited for a processor, which a busy machine
// stretches, nor a preemption: a thread that never sleeps shows its own work, not what else the
// machine is doing.
struct Activity {
    std::chrono::nanoseconds processor_time{};
    long long sleeps = 0;
    long long written = 0;
};

// The most sleeps a writer whose reader stalls may take, given what it did meanwhile: a few, and
// one for each alarm it handled, and two for each byte it wrote (once its output had room, the wait
// that ended with it and, after a frame, the pause). A busy machine can leave some room in the
// output when the watch begins, by delaying the kernel's work that fills it; a writer that woke
// for nothing, as one polling with a timeout does, writes nothing.
long long most_sleeps(const Activity& while_stalled, long long alarms);

// The activity of the thread whose directory in /proc is `thread`: /proc/PID for a process's first
// thread, /proc/self/task/TID for one of this process's.
Activity activity_of(const std::string& thread);
Activity operator-(const Activity& later, const Activity& earlier);
// As a test's message shows it: "<microseconds> us on a processor, <sleeps> sleeps, <bytes> bytes
// written".
std::ostream& operator<<(std::ostream& out, const Activity& activity);

// Waits until the thread has neither run nor slept anew for 100 ms, as a writer whose output is full
// and who waits for room does not, but for 5 s at most: a writer that never waits still gets watched,
// and fails.
void wait_until_still(const std::string& thread);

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
