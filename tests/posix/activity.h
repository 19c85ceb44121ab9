#pragma once

#include <chrono>
#include <fstream>
#include <string>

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
