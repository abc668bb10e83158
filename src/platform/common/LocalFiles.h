#pragma once

// The few file operations that the platforms' shared writers need (the support log, profile
// files), on each system's own calls rather than the C++ streams and file system library, whose
// locale and conversion machinery, linked statically, would more than double the size of the
// Windows executable.
//
// Paths are the platform's own text: bytes as they are on Linux, UTF-8 on Windows, where they
// go to the system's wide calls, so that a folder whose name the ANSI code page cannot spell (an
// agent's profile named in another script) is reached all the same.
//
// Contract: any thread; nothing here throws; a failure is reported as false or nullopt and leaves
// no partial file under the name asked for (replace writes a temporary file beside it first).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::common::files {

// The whole file; nullopt when it cannot be read.
std::optional<std::string> read(const std::string& path);
// The file's size in bytes; nullopt when it is not there or cannot be asked.
std::optional<std::uint64_t> size(const std::string& path);
// Adds bytes at the end of the file, which is made where missing.
bool append(const std::string& path, std::string_view bytes);
// The file holds exactly bytes afterwards, or is as it was: the bytes go to path + ".tmp", which
// then takes the file's place.
bool replace(const std::string& path, std::string_view bytes);
// Moves from to to, replacing a file there.
bool rename(const std::string& from, const std::string& to);
// True when the file is gone, or was never there.
bool remove(const std::string& path);
// Makes the folder and the folders on the way to it where missing; true when it is there.
bool makeFolders(const std::string& folder);
// The folder part of a path ("" for a bare name); both "/" and "\" end a folder on Windows.
std::string folderOf(const std::string& path);

} // namespace platform::common::files
