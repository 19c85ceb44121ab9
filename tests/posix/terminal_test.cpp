// The real scroller on a real terminal: tmux runs it in a 100-column pane, sped up (below), the test
// acts as a user would mid-run and reads the screen the way the user would see it.
#include "figures.h"
#include "posix/support_posix.h"
#include "scroll_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

std::string rtrim(std::string_view line)
{
    return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

// A frame's window, as it stands on the line: the characters it shows, then the blanks earlier
// frames left beyond a short one.
std::string window_at(std::string_view text, std::size_t position)
{
    std::string window(text.substr(std::min(position, text.size()), figures::window));
    window.resize(figures::window, ' ');
    return window;
}

// Whether the first `figures::window` columns of `line` are what a frame leaves on the line, or,
// looked at while the terminal draws the next frame, its first characters over the rest of the one
// before: a terminal draws what it has read, and one that falls behind may read a frame in two
// pieces.
bool shows_a_frame(std::string_view text, std::string line)
{
    line.resize(figures::window, ' ');
    for (std::size_t position = 0; position < text.size(); ++position) {
        const std::string before = window_at(text, position);
        const std::string after = window_at(text, position + 1);
        std::size_t drawn = 0; // how far the next frame may have got
        while (drawn < line.size() && line[drawn] == after[drawn])
            ++drawn;
        std::size_t left = line.size(); // from where on the frame before still shows
        while (left > 0 && line[left - 1] == before[left - 1])
            --left;
        if (left <= drawn)
            return true;
    }
    return false;
}

// `word` as one word for the shell.
std::string shell_word(std::string_view word)
{
    std::string word_in_quotes = "'";
    for (const char c : word)
        word_in_quotes += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word_in_quotes + "'";
}

// A new directory of the test's own, "" where none could be made.
std::string own_directory()
{
    char path[] = "/tmp/scroller-test-XXXXXX";
    return mkdtemp(path) != nullptr ? path : "";
}

class Terminal : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(directory_, "") << "cannot make a directory in /tmp"; }

    // A tmux server of the test's own, so it neither sees nor disturbs anyone else's sessions.
    std::string tmux(const std::string& command)
    {
        const std::string line = "env -u TMUX " + shell_word(TMUX) + " -S " + shell_word(socket_) +
                                 " -f /dev/null " + command + " 2>&1";
        std::string answer;
        if (std::FILE* pipe = popen(line.c_str(), "r")) {
            char chunk[4096];
            for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
                answer.append(chunk, got);
            pclose(pipe);
        }
        return answer;
    }

    std::string first_line()
    {
        const std::string screen = tmux("capture-pane -p");
        return rtrim(std::string_view(screen).substr(0, screen.find('\n')));
    }

    void TearDown() override
    {
        if (directory_.empty())
            return;
        tmux("kill-server");
        std::remove(socket_.c_str());
        std::remove(status_file_.c_str());
        rmdir(directory_.c_str());
    }

    // tmux's socket and the file the shell leaves the exit status in, where no other run's can be.
    std::string directory_ = own_directory();
    std::string socket_ = directory_ + "/tmux";
    std::string status_file_ = directory_ + "/status";
};

// What the user does once the text is on the line, and what the shell and the screen show after.
struct TerminalCase {
    std::string name;
    std::string action;      // a tmux command, or nothing
    std::string exit_status; // as the shell reports it
    bool runs_to_the_end;
    std::string width_at_end; // of the pane
};

class ScrollerOnATerminal : public Terminal, public testing::WithParamInterface<TerminalCase> {};

TEST_P(ScrollerOnATerminal, ShowsOnlyWindowsOfTheText)
{
    const TerminalCase& expected = GetParam();

    // The shell records the exit status in a file and then sleeps silently, so the cursor stays
    // where the scroller left it. Its trap only keeps Ctrl+C from ending the shell too: the
    // scroller starts with SIGINT at its default.
    // Sped up 150 times, the run takes 3.8 s: time for tens of looks at the screen, fewer on a busy
    // machine, where tmux answers late. The 200 looks, 50 ms apart and further, give it 10 s and more:
    // a busy machine wakes it late from each pause, so that it lasts 5 s or so, not 10. The user acts
    // once the text has been seen three times, early in the run however slowly the looks come.
    constexpr std::size_t speedup = 150;
    const std::string script =
        R"(trap : INT; FAKETIME="$3" LD_PRELOAD="$1" "$0"; echo $? > "$2"; exec sleep 60)";
    tmux("new-session -d -x 100 -y 5 sh -c " + shell_word(script) + " " + shell_word(SCROLLER) + " " +
         shell_word(LIBFAKETIME) + " " + shell_word(status_file_) + " " + shell_word(faketime(speedup)));

    const std::string_view text{scroll_text, sizeof scroll_text - 1};

    int looks = 0; // while the scroller ran
    int text_seen = 0;
    std::string status;
    std::string line;
    for (int poll = 0; poll < 200; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        line = first_line();
        std::ifstream(status_file_) >> status;
        if (!status.empty())
            break;
        ++looks;
        // Columns past the window hold only what the terminal echoes, such as "^C".
        EXPECT_TRUE(shows_a_frame(text, line.substr(0, std::min<std::size_t>(line.size(), figures::window))))
            << "the line shows no window of the text: [" << line << "]";
        text_seen += line.empty() ? 0 : 1;
        if (text_seen == 3 && !expected.action.empty())
            tmux(expected.action);
    }
    ASSERT_EQ(status, expected.exit_status) << "the scroller did not end as expected, or not in time";
    EXPECT_EQ(tmux("display-message -p '#{pane_width}'"), expected.width_at_end + "\n");
    EXPECT_GE(text_seen, 3) << "the text was seen at " << text_seen << " looks of " << looks << ", not 3";

    if (expected.runs_to_the_end) {
        // Most looks while it ran saw the text: a busy machine makes them fewer, not emptier.
        EXPECT_GE(2 * text_seen, looks) << "the text was on the screen at " << text_seen << " of the "
                                        << looks << " looks while the scroller ran, not half";
        const std::string screen = tmux("capture-pane -p");
        EXPECT_EQ(screen.find_first_not_of(" \n"), std::string::npos) << "the pane is not blank at the end:\n"
                                                                      << screen;
        EXPECT_EQ(tmux("display-message -p '#{cursor_x},#{cursor_y},#{history_size}'"),
                  std::to_string(figures::end_column - 1) + ",0,0\n")
            << "the cursor's column (from 0: end_column of tests/figures less one), its line, and lines "
               "scrolled off";
    } else {
        // The line stays as the last frame left it: not cleared, and not written to again.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(first_line(), line) << "the line changed after the scroller ended";
        EXPECT_NE(rtrim(std::string_view(line).substr(0, figures::window)), "") << "the line was cleared";
    }
}

const TerminalCase terminal_cases[] = {
    {.name = "LeftAlone", .action = "", .exit_status = "0", .runs_to_the_end = true, .width_at_end = "100"},
    {.name = "ResizedMidRun",
     .action = "resize-window -x 120 -y 8",
     .exit_status = "0",
     .runs_to_the_end = true,
     .width_at_end = "120"},
    {.name = "InterruptedByCtrlC",
     .action = "send-keys C-c",
     .exit_status = "130",
     .runs_to_the_end = false,
     .width_at_end = "100"},
};

INSTANTIATE_TEST_SUITE_P(Users, ScrollerOnATerminal, testing::ValuesIn(terminal_cases), case_name);

} // namespace
