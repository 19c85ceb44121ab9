#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// What a thread has asked of the processor, as the scheduler accounts it in /proc: how long it was
// runnable (on a processor or waiting for one, so a thread that never sleeps shows whatever else the
// machine is doing) and how many times it was put on a processor (once per wake-up for a thread that
// sleeps).
struct Activity {
    std::chrono::nanoseconds runnable{};
    long long runs = 0;
};

// The activity of the thread whose schedstat file is at `path`: /proc/PID/schedstat for a process's
// first thread, /proc/self/task/TID/schedstat for one of this process's.
inline Activity activity_of(const std::string& path)
{
    long long on_processor_ns = 0;
    long long waiting_ns = 0;
    Activity activity;
    std::ifstream(path) >> on_processor_ns >> waiting_ns >> activity.runs;
    activity.runnable = std::chrono::nanoseconds(on_processor_ns + waiting_ns);
    return activity;
}

inline Activity operator-(const Activity& later, const Activity& earlier)
{
    return {later.runnable - earlier.runnable, later.runs - earlier.runs};
}

// Waits until the thread has not run for 100 ms, as a writer whose output is full and who waits for
// room does not, but for 5 s at most: a writer that never waits still gets watched, and fails.
inline void wait_until_still(const std::string& path)
{
    Activity last = activity_of(path);
    for (int look = 0; look < 50; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Activity now = activity_of(path);
        if (now.runs == last.runs)
            return;
        last = now;
    }
}
