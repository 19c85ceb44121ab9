#pragma once

#include "figures.h"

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
