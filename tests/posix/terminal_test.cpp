// The real scroller on a real terminal: tmux runs it in a 100-column pane, sped up 200 times,
// and the test reads the screen the way a user would see it.
#include "scroll_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace {

std::string rtrim(std::string_view line)
{
    return std::string(line.substr(0, line.find_last_not_of(' ') + 1));
}

// `word` as one word for the shell.
std::string shell_word(std::string_view word)
{
    std::string word_in_quotes = "'";
    for (const char c : word)
        word_in_quotes += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word_in_quotes + "'";
}

class Terminal : public testing::Test {
protected:
    // A tmux server of the test's own, so it neither sees nor disturbs anyone else's sessions.
    std::string tmux(const std::string& command)
    {
        const std::string line =
            "env -u TMUX " + shell_word(TMUX) + " -L " + socket_ + " -f /dev/null " + command + " 2>&1";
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
        tmux("kill-server");
        std::remove(status_file_.c_str());
    }

    std::string socket_ = "scroller-test-" + std::to_string(getpid());
    std::string status_file_ = "/tmp/" + socket_ + ".status";
};

TEST_F(Terminal, ShowsTheWindowThenLeavesTheLineBlankWithTheCursorInColumnTwo)
{
    ASSERT_EQ(access(TMUX, X_OK), 0) << "tmux is missing; tests/run.sh installs it";
    ASSERT_EQ(access(LIBFAKETIME, R_OK), 0) << "libfaketime is missing; tests/run.sh installs it";

    // The shell records the exit status in a file and then sleeps silently, so the cursor stays
    // where the scroller left it.
    const std::string script = "FAKETIME='+0 x200' LD_PRELOAD=\"$1\" \"$0\"; echo $? > \"$2\"; exec sleep 60";
    tmux("new-session -d -x 100 -y 5 sh -c " + shell_word(script) + " " + shell_word(SCROLLER) + " " +
         shell_word(LIBFAKETIME) + " " + shell_word(status_file_));

    const std::string_view text{scroll_text, sizeof scroll_text - 1};
    std::set<std::string> windows; // every line a frame can leave on the screen
    for (std::size_t position = 0; position < text.size(); ++position)
        windows.insert(rtrim(text.substr(position, 78)));

    int text_seen = 0;
    std::string status;
    for (int poll = 0; poll < 200; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string line = first_line();
        std::ifstream(status_file_) >> status;
        if (!status.empty())
            break;
        EXPECT_EQ(windows.count(line), 1U)
            << "mid-run the line shows no window of the text: [" << line << "]";
        text_seen += line.empty() ? 0 : 1;
    }
    ASSERT_EQ(status, "0") << "the scroller did not finish in time, or failed";
    EXPECT_GT(text_seen, 10) << "the text was hardly ever on the screen";

    const std::string screen = tmux("capture-pane -p");
    EXPECT_EQ(screen.find_first_not_of(" \n"), std::string::npos) << "the pane is not blank at the end:\n"
                                                                  << screen;
    EXPECT_EQ(tmux("display-message -p '#{cursor_x},#{cursor_y},#{history_size}'"), "1,0,0\n")
        << "cursor column (from 0), its line, and lines scrolled off";
}

} // namespace
