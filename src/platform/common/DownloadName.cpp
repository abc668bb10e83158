#include "platform/common/DownloadName.h"

#include "toolkit/Text.h"

namespace platform::common {

namespace {

// A dot this close to the end starts an extension ("report.csv", "photo.jpeg"); one further
// away is part of the name ("Mr. Li's order of 3 January").
constexpr std::size_t kLongestExtension = 16;

bool isControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// Where the extension starts (its dot), or the size of the name when it has none to keep.
std::size_t extensionStart(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kLongestExtension) {
        return name.size();
    }
    return dot;
}

// The longest start of a UTF-8 text that fits into `bytes` without cutting a character.
std::string_view cutToBytes(std::string_view utf8, std::size_t bytes) {
    if (utf8.size() <= bytes) {
        return utf8;
    }
    std::size_t end = bytes;
    // Back over continuation bytes (10xxxxxx) to the start of the character that did not fit.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    return utf8.substr(0, end);
}

// The name with `tail` before its extension, cut where needed so that the whole stays within
// kLongestDownloadName bytes; the extension is kept whole.
std::string withTail(std::string_view name, std::string_view tail) {
    const std::size_t dot = extensionStart(name);
    const std::string_view stem = name.substr(0, dot);
    const std::string_view extension = name.substr(dot);
    const std::size_t room = kLongestDownloadName - extension.size() - tail.size();
    std::string result(cutToBytes(stem, room));
    result += tail;
    result += extension;
    return result;
}

} // namespace

std::string safeDownloadName(std::string_view suggested) {
    const std::size_t folder = suggested.find_last_of("/\\");
    if (folder != std::string_view::npos) {
        suggested.remove_prefix(folder + 1);
    }
    std::string name;
    for (const char32_t cp : toolkit::text::codePoints(suggested)) {
        if (!isControl(cp) && !(cp == U'.' && name.empty())) {
            name += toolkit::text::fromCodePoint(cp);
        }
    }
    if (name.find_first_not_of(' ') == std::string::npos) {
        return kDefaultDownloadName;
    }
    return withTail(name, "");
}

std::string numberedDownloadName(std::string_view safeName, unsigned n) {
    if (n == 0) {
        return std::string(safeName);
    }
    return withTail(safeName, " (" + std::to_string(n) + ")");
}

} // namespace platform::common
