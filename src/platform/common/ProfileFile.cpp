/*
 * Parses a profile file into lines that keep their own text and line ending, so that joining them
 * again gives the same bytes. Reading, writing and copying all begin with load() and walk the
 * lines in order, tracking whether the current section is one they want. The two that produce a
 * file change or filter the line list and hand it to save(). Nothing is kept between calls: each
 * one reads the file afresh.
 */
#include "ProfileFile.h"

#include "platform/common/LocalFiles.h"

#include <vector>

namespace platform::common::profile {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct Line {
    std::string text;   // without its line ending
    std::string ending; // "\r\n", "\n" or "" for a last line without one
};

struct Document {
    bool bom = false;
    std::vector<Line> lines;
};

// Trims spaces and tabs only. The result is a view into the argument's text, so it must not
// outlive it.
std::string_view strip(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // Blank text has to leave here: substr() would throw if given npos as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Only A to Z are folded; all other bytes, such as accented letters in a code page, must match
// exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A file that cannot be read gives nullopt, while an empty one gives a document without lines.
std::optional<Document> load(const std::string& path) {
    const std::optional<std::string> content = files::read(path);
    if (!content) {
        return std::nullopt;
    }
    Document doc;
    std::string_view rest = *content;
    if (rest.starts_with(kBom)) {
        doc.bom = true;
        rest.remove_prefix(kBom.size());
    }
    while (!rest.empty()) {
        const auto nl = rest.find('\n');
        Line line;
        if (nl == std::string_view::npos) {
            line.text = std::string(rest);
            rest = {};
        } else {
            line.text = std::string(rest.substr(0, nl));
            line.ending = "\n";
            rest.remove_prefix(nl + 1);
        }
        // The cut was made at "\n", so a Windows line still carries its "\r": "a=1\r" becomes the
        // text "a=1" with the ending "\r\n".
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r" + line.ending;
        }
        doc.lines.push_back(std::move(line));
    }
    return doc;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = strip(line);
    if (line.size() < 2 || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // Whatever follows the first "]" is ignored: "[ Main ] x" gives "Main".
    return strip(line.substr(1, close - 1));
}

// The key of a "key=value" line, and where its value starts.
std::optional<std::pair<std::string_view, std::size_t>> keyOf(std::string_view line) {
    const std::string_view trimmed = strip(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return std::nullopt;
    }
    // Searched in the untrimmed line, because callers cut the value from that same line: "  a = 1"
    // gives the key "a" and the offset 5. The first "=" counts, so a value may hold more of them.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return std::make_pair(strip(line.substr(0, eq)), eq + 1);
}

std::string unquote(std::string_view value) {
    value = strip(value);
    // The length check keeps a lone quote from pairing with itself. White space inside the quotes
    // survives, as the trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// Writes the document to a temporary file beside `path` and renames it over `path`.
bool save(const std::string& path, const Document& doc) {
    std::string text = doc.bom ? std::string(kBom) : std::string();
    for (const Line& line : doc.lines) {
        text += line.text;
        text += line.ending;
    }
    return files::replace(path, text);
}

} // namespace

std::optional<std::string> read(const std::string& path, std::string_view section,
                                std::string_view key) {
    const auto doc = load(path);
    if (!doc) {
        return std::nullopt;
    }
    bool inSection = false;
    for (const Line& line : doc->lines) {
        if (const auto name = sectionOf(line.text)) {
            // Set anew at every section line, so a later section of the same name is searched too;
            // the first matching key wins.
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto found = keyOf(line.text); found && sameName(found->first, key)) {
            // With nothing after the "=", this returns an empty string, which differs from the
            // nullopt of a missing key.
            return unquote(std::string_view(line.text).substr(found->second));
        }
    }
    return std::nullopt;
}

bool write(const std::string& path, std::string_view section, std::string_view key,
           std::string_view value) {
    Document doc = load(path).value_or(Document{});
    const std::string newLine = std::string(key) + "=" + std::string(value);

    // Where the section starts and where its last key=value line stands.
    std::optional<std::size_t> sectionAt;
    std::optional<std::size_t> lastEntry;
    bool inSection = false;
    bool replaced = false;
    for (std::size_t i = 0; i < doc.lines.size() && !replaced; ++i) {
        const std::string& text = doc.lines[i].text;
        if (const auto name = sectionOf(text)) {
            if (inSection) {
                // Only the first section of that name is considered, so lastEntry cannot move into
                // a later one.
                break;
            }
            inSection = sameName(*name, section);
            if (inSection) {
                sectionAt = i;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto found = keyOf(text)) {
            lastEntry = i;
            if (sameName(found->first, key)) {
                // The line keeps its old ending. The views in `found` point into the text replaced
                // here and must not be used afterwards.
                doc.lines[i].text = newLine;
                replaced = true;
            }
        }
    }
    if (!replaced) {
        // A last line that ends in a carriage return alone is not ended either: the new line
        // would join it, and the reader would never find the new key.
        if (!doc.lines.empty() && !doc.lines.back().ending.ends_with('\n')) {
            doc.lines.back().ending = "\r\n";
        }
        if (sectionAt) {
            // Goes right after the last entry, ahead of blank lines or comments that close the
            // section: with "[A]" at 0, "x=1" at 1 and a blank line at 2, the new line is inserted
            // at 2. A section without entries gets it directly below its name.
            const std::size_t at = (lastEntry ? *lastEntry : *sectionAt) + 1;
            doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at),
                             Line{newLine, "\r\n"});
        } else {
            doc.lines.push_back({"[" + std::string(section) + "]", "\r\n"});
            doc.lines.push_back({newLine, "\r\n"});
        }
    }

    return save(path, doc);
}

bool copyWithout(const std::string& from, const std::string& to,
                 std::initializer_list<std::string_view> sections) {
    const auto doc = load(from);
    if (!doc) {
        return false;
    }
    Document copy;
    copy.bom = doc->bom;
    bool dropping = false;
    for (const Line& line : doc->lines) {
        if (const auto name = sectionOf(line.text)) {
            // Cleared at each section line, so a section that follows a dropped one is kept unless
            // it is named too. Lines before the first section are always copied.
            dropping = false;
            for (const std::string_view section : sections) {
                dropping = dropping || sameName(*name, section);
            }
        }
        if (!dropping) {
            copy.lines.push_back(line);
        }
    }
    return save(to, copy);
}

} // namespace platform::common::profile
