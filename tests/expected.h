#pragma once

#include "figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// What a run must write, worked out here the plain way rather than through printf: for each
// position, a carriage return and the next window of characters (fewer near the end).
inline std::string expected_frame(std::string_view text, std::size_t position)
{
    std::string frame = "\r";
    frame += text.substr(position, figures::window);
    return frame;
}

inline std::string expected_stream(std::string_view text)
{
    std::string stream;
    for (std::size_t position = 0; position < text.size(); ++position)
        stream += expected_frame(text, position);
    return stream;
}

// Whether `got` holds exactly the bytes `expected` does; if not, in one line, how long each is and
// where they first differ, with a few bytes of each from there (a carriage return shown as \r).
inline testing::AssertionResult same_bytes(std::string_view got, std::string_view expected)
{
    if (got == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    const auto shown = [at](std::string_view bytes) {
        std::string text;
        for (const char c : bytes.substr(std::min(at, bytes.size()), 24))
            text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return "\"" + text + "\"";
    };
    return testing::AssertionFailure()
           << got.size() << " bytes (" << expected.size() << " expected), first differing at byte " << at
           << ": " << shown(got) << " where " << shown(expected) << " was expected";
}
