#pragma once

// Text helpers for the client's UTF-8 strings. The toolkit counts characters as its home
// platform does, in UTF-16 code units, so a character outside the Basic Multilingual Plane
// counts as two.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit::text {

// The code points of a UTF-8 text; a malformed byte becomes U+FFFD, and so does the lead byte of
// an overlong form, a surrogate or a value past U+10FFFF.
std::vector<char32_t> codePoints(std::string_view utf8);
std::string fromCodePoint(char32_t cp);

std::size_t length(std::string_view utf8);
// The first n characters.
std::string left(std::string_view utf8, std::size_t n);
// Without leading and trailing spaces (only the space character itself).
std::string trim(std::string_view utf8);
// The 1-based position of `what` in `text`, 0 when it does not occur; exact and case-sensitive.
std::size_t inStr(std::string_view text, std::string_view what);

// A single-precision number as text and back, with "." as the decimal point whatever the
// locale. A whole number is its plain digits with a leading "-" when negative.
std::string fromSingle(float value);
// Nothing for a text that is not a finite single-precision number (surrounding spaces allowed).
std::optional<float> toSingle(std::string_view text);

} // namespace toolkit::text
