#pragma once

// A reader and writer of profile (INI) files that behave like the system's profile functions,
// for platforms that have none (the simulated platform, Linux), and the copy of a shared file
// that starts an agent's own (every platform, Windows included).
//
// - Section and key names compare without regard to ASCII case.
// - Lines that start with ";" are comments; lines without "=" inside a section are ignored.
// - A value loses surrounding white space, and one pair of matching quotes around it.
// - A UTF-8 byte-order mark at the start is skipped on reading and kept on writing.
// - Writing creates the file, the section or the key where missing, replaces the value where it
//   is there, and keeps every other section, key, comment and the order of the lines. The new
//   text goes to a temporary file that is renamed over the old one, so a crash never leaves a
//   truncated file.
//
// The texts in a file are bytes in the caller's code page and are never converted; paths are the
// platform's own text (LocalFiles.h).

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace platform::common::profile {

std::optional<std::string> read(const std::string& path, std::string_view section,
                                std::string_view key);
bool write(const std::string& path, std::string_view section, std::string_view key,
           std::string_view value);
// Writes a copy of the file at `from` to `to` without the named sections (their "[name]" line
// and every line up to the next section); every other line stays as it was. False, and no file
// at `to`, when `from` cannot be read or `to` cannot be written.
bool copyWithout(const std::string& from, const std::string& to,
                 std::initializer_list<std::string_view> sections);

} // namespace platform::common::profile
