#pragma once

// Conversion between UTF-8 and a Windows ANSI code page (936, 1252, 65001 and the others iconv
// knows as CPnnn), the way the system's conversion does it: one character at a time, and "?"
// for a character the code page lacks.

#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::sim {

class AnsiCodePage {
public:
    explicit AnsiCodePage(int codePage);
    int number() const { return m_codePage; }
    std::string fromUtf8(std::string_view utf8) const;
    std::string toUtf8(std::string_view ansi) const;

private:
    std::string m_name;
    int m_codePage;
    // Conversions repeat the same few characters all day (the tray tip at every blink), so
    // each character's form is looked up once.
    mutable std::unordered_map<char32_t, std::string> m_cache;
};

} // namespace platform::sim
