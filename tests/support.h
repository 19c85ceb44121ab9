#pragma once

// What the C++ tests share on every system: the pause as a duration, scratch files, pipes, and the
// names of the cases in their tables. (What only POSIX systems have is in posix/support_posix.h.)
#include "figures.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>

// The pause after each frame.
inline constexpr std::chrono::milliseconds pause_length{figures::pause_ms};

// A new scratch file, open for reading and writing in binary from its start and gone once closed,
// that no other process has opened or can take: on Windows, made in this user's temporary directory
// under a name GetTempFileName made unique, and opened there for this process alone (the C run
// time's tmpfile makes its file in the drive's root, which this user may have no right to, under a
// name another process may take); elsewhere std::tmpfile's, which has no name. nullptr where none
// could be made.
std::FILE* scratch_file();

// A new pipe's ends, -1 where none could be made. On Windows it is binary and holds one block.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
};
Pipe open_pipe();

// The write end of a new pipe as a stream, nullptr where none could be made: its reader is still
// there (and never reads), or has already gone.
std::FILE* pipe_with_reader();
std::FILE* pipe_without_reader();

// A case of a table, or a combination of cases (testing::Combine), by its name: the cases' names
// joined by "_". Given to INSTANTIATE_TEST_SUITE_P, it names each test after its case.
template <typename Case> std::string name_of(const Case& a_case)
{
    return a_case.name;
}

template <typename... Cases> std::string name_of(const std::tuple<Cases...>& cases)
{
    std::string joined;
    std::apply([&joined](const auto&... each) { (joined.append("_").append(name_of(each)), ...); }, cases);
    return joined.substr(1);
}

inline constexpr auto case_name = [](const auto& instance) { return name_of(instance.param); };

// What follows is in the unnamed namespace, where each test file keeps its tables, so that
// GoogleTest finds the printer below beside their cases as beside this table's.
namespace {

// How the loop hands its frames to the system: in blocks, or one by one, as to a terminal.
struct Handover {
    std::string name;
    bool interactive;
};
inline const Handover handovers[] = {
    {.name = "Buffered", .interactive = false},
    {.name = "Interactive", .interactive = true},
};

// GoogleTest's messages show a case by its name too.
template <typename Case>
auto operator<<(std::ostream& out, const Case& a_case) -> decltype(out << a_case.name)
{
    return out << a_case.name;
}

} // namespace
