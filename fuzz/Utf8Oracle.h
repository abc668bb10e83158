#pragma once

// A strict UTF-8 decoder written from the standard's table of well-formed byte sequences, kept
// apart from every decoder of the client and the help desk so that the harnesses can hold them
// against it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace fuzz {

// The code points of well-formed UTF-8, nothing for anything else.
inline std::optional<std::vector<char32_t>> strictCodePoints(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    while (i < text.size()) {
        const std::uint8_t b0 = at(i);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
        } else if (b0 == 0xE0) {
            length = 3;
            low = 0xA0;
        } else if (b0 == 0xED) {
            length = 3;
            high = 0x9F;
        } else if (b0 >= 0xE1 && b0 <= 0xEF) {
            length = 3;
        } else if (b0 == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (b0 >= 0xF1 && b0 <= 0xF3) {
            length = 4;
        } else if (b0 == 0xF4) {
            length = 4;
            high = 0x8F;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high) {
            return std::nullopt;
        }
        char32_t cp = b0 & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            if (k > 1 && (at(i + k) < 0x80 || at(i + k) > 0xBF)) {
                return std::nullopt;
            }
            cp = (cp << 6) | (at(i + k) & 0x3F);
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

inline bool wellFormed(std::string_view text) {
    return strictCodePoints(text).has_value();
}

} // namespace fuzz
