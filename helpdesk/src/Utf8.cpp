/*
 * Checks, counts and cuts UTF-8 text by its bytes. Counting and cutting rely on every character
 * having exactly one byte that is not a continuation byte, so run isValidUtf8() first on text from
 * outside.
 */
#include "Utf8.h"

#include <algorithm>

namespace helpdesk {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        // The smallest value that needs this length. C0 AF decodes to 0x2F, which is below 0x80,
        // and is refused as overlong.
        char32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from F8 up.
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (!isContinuation(byte)) {
                return false;
            }
            // Each byte adds six bits: E4 BD A0 goes from 0x4 to 0x13D to 0x4F60.
            value = (value << 6) | (byte & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t codePointCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !isContinuation(static_cast<unsigned char>(c));
    }));
}

std::string_view firstCodePoints(std::string_view text, std::size_t maxCodePoints) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // seen grows only at the first byte of a character. With a limit of 2, one ASCII letter
        // and a three-byte character pass, and the next character at index 4 ends the cut there.
        // The result points into the caller's text.
        if (!isContinuation(static_cast<unsigned char>(text[i])) && seen++ == maxCodePoints) {
            return text.substr(0, i);
        }
    }
    return text;
}

} // namespace helpdesk
