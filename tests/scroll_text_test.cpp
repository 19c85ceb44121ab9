// The shape of the shipped text: what the screen shows depends on it as much as on the loop.
#include "figures.h"
#include "scroll_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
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

TEST(ScrollText, UsesOnlyCharactersThatFillOneColumnEach)
{
    std::set<char> capitals;
    int digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        EXPECT_TRUE(c >= 0x20 && c <= 0x7a) << "character " << static_cast<int>(c) << " at " << i;
        if (std::isupper(static_cast<unsigned char>(c)) != 0)
            capitals.insert(c);
        if (std::isdigit(static_cast<unsigned char>(c)) != 0)
            ++digits;
    }
    EXPECT_EQ(capitals.size(), 6U) << "the body is lower case apart from six different capitals";
    EXPECT_GT(digits, 0);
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

TEST(ScrollText, PutsTwoSpacesOnlyAfterTheEndOfASentence)
{
    for (const auto& [position, length] : space_runs(2)) {
        if (length == 2) {
            EXPECT_NE(std::string_view(".!?").find(text[position - 1]), std::string_view::npos)
                << "two spaces inside a sentence, at " << position;
        }
    }
}

} // namespace
