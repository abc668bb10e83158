// The toolkit's text helpers on arbitrary bytes: the decoder against a strict one, character
// counts and cuts, trimming, the title match that tells a completed login, the tray tip cut and
// the number conversions.

#include "Check.h"
#include "Utf8Oracle.h"
#include "common/TrayRecord.h"
#include "loginwindow/LoginWatch.h"
#include "toolkit/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace toolkit::test {
namespace {

using fuzz::check;

// Turns code points back into UTF-8, which gives the checks below a round trip: decode, encode,
// then compare.
std::string encoded(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t cp : cps) {
        out += text::fromCodePoint(cp);
    }
    return out;
}

void checkDecoding(const std::string& s) {
    const auto cps = text::codePoints(s);
    // Whatever the bytes, the decoder yields characters only: a malformed byte is U+FFFD.
    for (char32_t cp : cps) {
        check(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF));
    }
    check(fuzz::wellFormed(encoded(cps)));
    // Only well-formed input has a strict answer. For it both decoders must agree and encoding
    // must restore the very bytes; malformed input has to meet only the other checks.
    if (const auto strict = fuzz::strictCodePoints(s)) {
        check(cps == *strict);
        check(encoded(cps) == s);
    }
    // Length counts UTF-16 units, so a code point from U+10000 up counts as two: "a" followed by
    // U+1F600 has length 3.
    std::size_t units = 0;
    for (char32_t cp : cps) {
        units += cp >= 0x10000 ? 2 : 1;
    }
    check(text::length(s) == units);
}

void checkCuts(const std::string& s, std::size_t n) {
    const std::string cut = text::left(s, n);
    check(text::length(cut) <= n);
    // A cut may fall one unit short, because a two-unit character that does not fit is left out
    // whole. U+1F600 cut to 1 gives length 0, and 0 + 1 still reaches min(1, 2).
    check(text::length(cut) + 1 >= std::min(n, text::length(s)));
    // The cut is compared with the decoded and re-encoded text, not with s, since malformed bytes
    // come out as U+FFFD.
    const std::string whole = encoded(text::codePoints(s));
    check(whole.starts_with(cut));
    check(text::left(s, text::length(s)) == whole);

    const std::string trimmed = text::trim(s);
    check(!trimmed.starts_with(' ') && !trimmed.ends_with(' '));
    check(s.find(trimmed) != std::string::npos);
    check(text::trim(trimmed) == trimmed);
}

void checkMatch(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    // The position counts from 1 in UTF-16 units, not bytes, and 0 means no match. In "éa" the "a"
    // is at byte 2, and length("é") + 1 gives position 2.
    const std::size_t position = text::inStr(text, what);
    if (at == std::string::npos) {
        check(position == 0);
    } else {
        check(position == text::length(text.substr(0, at)) + 1);
    }
    const bool marked = text::inStr(text, loginwindow::kLoginMarker) != 0;
    check(marked == (text.find(loginwindow::kLoginMarker) != std::string::npos));
}

void checkTip(const std::string& caption) {
    const std::string tip = common::tipText(caption);
    // The tip has a fixed length of 64 units: the cut caption, a NUL, then spaces. The caption
    // "abc" takes 3 + 1 + 60.
    check(text::length(tip) == 64);
    const std::string head = text::left(caption, 63);
    check(tip.starts_with(head + '\0'));
    const std::string rest = tip.substr(head.size() + 1);
    check(rest.find_first_not_of(' ') == std::string::npos);
}

void checkNumber(const std::string& s) {
    const auto value = text::toSingle(s);
    if (!value) {
        return;
    }
    check(std::isfinite(*value));
    const std::string shown = text::fromSingle(*value);
    check(shown.find_first_not_of("-0123456789.e+") == std::string::npos);
    const auto back = text::toSingle(shown);
    check(back.has_value());
    // The lower bound keeps the tolerance above zero when the value itself is 0.
    const float scale = std::max(std::fabs(*value), std::numeric_limits<float>::min());
    check(std::fabs(*back - *value) <= scale * 1e-6f);
    // Whole numbers below 1e9 must come back exactly; the tolerance alone would let 16777216
    // return about 16 off.
    if (*value == std::trunc(*value) && std::fabs(*value) < 1e9f) {
        check(*back == *value);
    }
}

} // namespace
} // namespace toolkit::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace toolkit::test;
    FuzzedDataProvider input(data, size);
    const std::size_t n = input.ConsumeIntegralInRange<std::size_t>(0, 80);
    const std::string what = input.ConsumeRandomLengthString(16);
    // Taken last, because it uses up whatever the two draws above have left.
    const std::string s = input.ConsumeRemainingBytesAsString();
    checkDecoding(s);
    checkCuts(s, n);
    checkMatch(s, what);
    checkTip(s);
    checkNumber(s);
    return 0;
}
