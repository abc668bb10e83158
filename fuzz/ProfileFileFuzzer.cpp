// The settings file's reader and writer on arbitrary files: a value that is written is read back
// (as the reader's rules give it: without surrounding white space and one pair of quotes), every
// other line stays as it was byte for byte, other keys read the same before and after, and a
// second identical write changes nothing.

#include "Check.h"
#include "platform/common/ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace platform::common::test {
namespace {

std::string folder() {
    static const std::string path = [] {
        std::string pattern = "/tmp/orvanekf-fuzz-profile-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return pattern;
    }();
    return path;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line with its ending, as the file holds it.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        const auto end = nl == std::string_view::npos ? text.size() : nl + 1;
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return lines;
}

std::string_view withoutEnding(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view strip(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// What the reader gives back for a written value.
std::string asRead(std::string_view value) {
    value = strip(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// A section or key name the file can hold: one line, no white space around it, nothing that
// makes its line a comment or a section line, and no "]" or "=" that ends it early.
bool usableName(std::string_view name, bool isKey) {
    if (name.empty() || strip(name) != name ||
        name.find_first_of(isKey ? "\r\n=" : "\r\n]") != std::string_view::npos) {
        return false;
    }
    return !isKey || (name.front() != ';' && name.front() != '[');
}

using fuzz::check;

} // namespace
} // namespace platform::common::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::common::test;
    namespace profile = platform::common::profile;
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(40);
    const std::string key = input.ConsumeRandomLengthString(40);
    const std::string value = input.ConsumeRandomLengthString(80);
    const std::string otherSection = input.ConsumeRandomLengthString(40);
    const std::string otherKey = input.ConsumeRandomLengthString(40);
    const bool fileExists = input.ConsumeBool();
    const std::string before = input.ConsumeRemainingBytesAsString();
    if (!usableName(section, false) || !usableName(key, true) ||
        value.find('\n') != std::string::npos) {
        return -1;
    }

    const std::string path = folder() + "/Orvanekf.ini";
    std::remove(path.c_str());
    if (fileExists) {
        std::ofstream(path, std::ios::binary) << before;
    }
    const auto otherBefore = profile::read(path, otherSection, otherKey);

    check(profile::write(path, section, key, value));
    check(profile::read(path, section, key) == asRead(value));
    check(!std::ifstream(path + ".tmp").good());

    // The lines before and after the change are the old ones; only the old last line may have
    // gained a line ending. Between them: at most one old line, replaced by the key's line, or
    // the key's line with its new section; or nothing at all, where the key's line was there
    // already as it is written.
    const std::string after = slurp(path);
    const std::string_view bom = "\xEF\xBB\xBF";
    const std::string_view old = fileExists ? std::string_view(before) : std::string_view();
    check(old.starts_with(bom) == std::string_view(after).starts_with(bom));
    const auto oldLines = linesOf(old.starts_with(bom) ? old.substr(bom.size()) : old);
    const auto newLines =
        linesOf(std::string_view(after).substr(old.starts_with(bom) ? bom.size() : 0));
    auto sameLine = [&](std::size_t o, std::size_t n) {
        if (o + 1 == oldLines.size() && !oldLines[o].ends_with('\n')) {
            return newLines[n] == oldLines[o] ||
                   newLines[n] == std::string(withoutEnding(oldLines[o])) + "\r\n";
        }
        return newLines[n] == oldLines[o];
    };
    std::size_t prefix = 0;
    while (prefix < oldLines.size() && prefix < newLines.size() && sameLine(prefix, prefix)) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < oldLines.size() - prefix && suffix < newLines.size() - prefix &&
           sameLine(oldLines.size() - 1 - suffix, newLines.size() - 1 - suffix)) {
        ++suffix;
    }
    const std::size_t oldMiddle = oldLines.size() - prefix - suffix;
    const std::size_t newMiddle = newLines.size() - prefix - suffix;
    check(oldMiddle <= 1 && newMiddle <= 2 && (newMiddle >= 1 || oldMiddle == 0));
    for (std::size_t i = prefix; i < prefix + newMiddle; ++i) {
        const std::string_view text = withoutEnding(newLines[i]);
        check(text == key + "=" + value || (newMiddle == 2 && text == "[" + section + "]"));
    }

    if (otherSection != section || otherKey != key) {
        // Names that differ only in ASCII case are the same name; compare those as one.
        auto lower = [](std::string s) {
            for (char& c : s) {
                if (c >= 'A' && c <= 'Z') {
                    c = static_cast<char>(c + 32);
                }
            }
            return s;
        };
        if (lower(otherSection) != lower(section) || lower(otherKey) != lower(key)) {
            check(profile::read(path, otherSection, otherKey) == otherBefore);
        }
    }

    check(profile::write(path, section, key, value));
    check(slurp(path) == after);
    return 0;
}
