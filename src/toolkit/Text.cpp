/*
 * Converts between UTF-8, code points and numbers without using the locale. Counting and cutting
 * go through codePoints(), which turns bad bytes into U+FFFD instead of failing, and then weigh
 * each code point in UTF-16 units. left() encodes its result anew with fromCodePoint(), so
 * malformed input comes out as valid UTF-8, while trim() copies the bytes as they are.
 */
#include "Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace toolkit::text {

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text loses only its lead byte here; the loop then
        // meets the remaining bytes one by one. E2 82 at the end gives two U+FFFD.
        if (i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // An overlong form, a surrogate or a value past U+10FFFF is no character either: passed
        // on, it would come out of the encoder as bytes that no UTF-8 reader accepts (and an
        // overlong NUL as a real one).
        static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
        // The table is indexed by the number of continuation bytes: C0 80 decodes to 0, below the
        // 0x80 that two bytes must reach.
        if (ok && (cp < kShortest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
            ok = false;
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string fromCodePoint(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

namespace {
std::size_t units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}
} // namespace

std::size_t length(std::string_view utf8) {
    std::size_t n = 0;
    for (char32_t cp : codePoints(utf8)) {
        n += units(cp);
    }
    return n;
}

std::string left(std::string_view utf8, std::size_t n) {
    std::string out;
    std::size_t used = 0;
    for (char32_t cp : codePoints(utf8)) {
        // Half of a surrogate pair is no character; a pair that does not fit is left out whole.
        if (used + units(cp) > n) {
            break;
        }
        used += units(cp);
        out += fromCodePoint(cp);
    }
    return out;
}

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// The byte offset found is turned into UTF-16 units: "=" in "é=" is at byte 2, but the text before
// it has length 1, so the result is 2. An empty `what` gives 1.
std::size_t inStr(std::string_view text, std::string_view what) {
    const auto at = text.find(what);
    if (at == std::string_view::npos) {
        return 0;
    }
    // Positions count characters, not bytes.
    return length(text.substr(0, at)) + 1;
}

std::string fromSingle(float value) {
    // The bound keeps the cast within long long and sends infinity on to to_chars. Negative zero
    // comes out as "0".
    if (value == std::trunc(value) && std::fabs(value) < 1e9f) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

std::optional<float> toSingle(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto last = s.find_last_not_of(" \t");
    s = s.substr(first, last - first + 1);
    // from_chars accepts a leading minus but no plus.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Parsing must use up the whole text, so "12px" is refused. from_chars also reads "inf" and
    // "nan", hence the finite check, and 1e39 is caught as a double before the narrowing cast.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(value);
}

} // namespace toolkit::text
