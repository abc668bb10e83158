#pragma once

#include <cstddef>
#include <string_view>

namespace helpdesk {

// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or values above
// U+10FFFF.
bool isValidUtf8(std::string_view text);

// The number of code points of well-formed UTF-8 text.
std::size_t codePointCount(std::string_view text);

// The first maxCodePoints code points of well-formed UTF-8 text, cut between characters.
std::string_view firstCodePoints(std::string_view text, std::size_t maxCodePoints);

} // namespace helpdesk
