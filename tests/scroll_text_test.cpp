// The shape of the shipped text: what the screen shows depends on it as much as on the loop.
#include "figures.h"
#include "scroll_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string_view text{scroll_text, sizeof scroll_text - 1};

// (Its blank ends, one window wide, are checked where it is defined, at compile time.)
TEST(ScrollText, HasTheCharactersTheFiguresCountAndNoNulInside)
{
    EXPECT_EQ(text.size(), figures::characters);
    EXPECT_EQ(std::strlen(scroll_text), text.size()) << "a NUL inside the text would cut the scroll short";
}

// Printable ASCII: a tab, a control character or a byte of a UTF-8 sequence would fill other than
// one column, and the window would show other than its width of them.
TEST(ScrollText, UsesOnlyCharactersThatFillOneColumnEach)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7e) {
            ADD_FAILURE() << "character " << static_cast<int>(c) << " at " << i
                          << ", where only printable ASCII (32 to 126) fills one column";
            break;
        }
    }
}

// Each run of at least `shortest` spaces, as (position, length).
std::vector<std::pair<std::size_t, std::size_t>> space_runs(std::size_t shortest)
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::size_t length = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == ' ') {
            ++length;
            continue;
        }
        if (length >= shortest)
            runs.emplace_back(i - length, length);
        length = 0;
    }
    return runs;
}

// Words are one space apart; the text's parts, three or more, after the end of a sentence or a
// comma: a doubled space, a slip where two string literals join, shows as a gap on the screen.
TEST(ScrollText, PutsMoreThanOneSpaceOnlyBetweenItsParts)
{
    for (const auto& [position, length] : space_runs(2)) {
        if (position == 0 || position + length == text.size())
            continue; // the blank ends
        const char before = text[position - 1];
        EXPECT_TRUE(length >= 3 && std::string_view(".!?,").find(before) != std::string_view::npos)
            << "a run of " << length << " spaces at " << position << ", after \""
            << text.substr(position - std::min<std::size_t>(position, 20),
                           std::min<std::size_t>(position, 20))
            << "\": words are one space apart, parts three or more after . ! ? or ,";
    }
}

} // namespace
