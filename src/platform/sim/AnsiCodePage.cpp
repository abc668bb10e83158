#include "AnsiCodePage.h"

#include "toolkit/Text.h"

#include <iconv.h>
#include <stdexcept>

namespace platform::sim {

namespace {

// Converts one piece of text with iconv; nothing when the piece has no form in the target.
bool convert(const std::string& from, const std::string& to, std::string_view in,
             std::string& out) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no conversion from " + from + " to " + to);
    }
    std::string source(in);
    char* src = source.data();
    std::size_t srcLeft = source.size();
    char buffer[16];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || srcLeft != 0) {
        return false;
    }
    out.assign(buffer, static_cast<std::size_t>(dst - buffer));
    return true;
}

} // namespace

AnsiCodePage::AnsiCodePage(int codePage)
    : m_name(codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage)), m_codePage(codePage) {
    std::string probe;
    convert("UTF-8", m_name, "A", probe);
}

std::string AnsiCodePage::fromUtf8(std::string_view utf8) const {
    std::string out;
    for (char32_t cp : toolkit::text::codePoints(utf8)) {
        auto it = m_cache.find(cp);
        if (it == m_cache.end()) {
            std::string piece;
            if (!convert("UTF-8", m_name, toolkit::text::fromCodePoint(cp), piece)) {
                piece = "?";
            }
            it = m_cache.emplace(cp, std::move(piece)).first;
        }
        out += it->second;
    }
    return out;
}

std::string AnsiCodePage::toUtf8(std::string_view ansi) const {
    std::string out;
    std::size_t i = 0;
    while (i < ansi.size()) {
        // A double-byte code page's lead byte takes the next byte with it; try the longest
        // piece first.
        bool done = false;
        for (std::size_t len = std::min<std::size_t>(4, ansi.size() - i); len >= 1; --len) {
            // Through UTF-16, as the system converts: iconv's UTF-8 to UTF-8 copies some
            // malformed bytes (F4 90 80 80, past U+10FFFF) unchanged, where the system reads
            // "?".
            std::string wide;
            std::string piece;
            if (convert(m_name, "UTF-16LE", ansi.substr(i, len), wide) &&
                convert("UTF-16LE", "UTF-8", wide, piece)) {
                out += piece;
                i += len;
                done = true;
                break;
            }
        }
        if (!done) {
            out += "?";
            ++i;
        }
    }
    return out;
}

} // namespace platform::sim
