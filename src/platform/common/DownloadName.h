#pragma once

// The name under which a download is saved, from the name the server suggests. The suggestion
// is a visitor's input, as any address on a page is: it may name another folder, a hidden file,
// hold control characters that a terminal or a file manager would act on, or be longer than a
// file system allows. The platforms that save downloads themselves (Linux) clean it here.
//
// Pure functions of UTF-8 text: no file is looked at.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::common {

// The longest name, in bytes, that a download is saved under: well inside the 255 bytes that
// Linux file systems allow, with room for a number that tells it from a name already taken.
inline constexpr std::size_t kLongestDownloadName = 200;
// The name of a download whose suggestion leaves nothing.
inline constexpr const char* kDefaultDownloadName = "download";

// The suggestion made safe: only what follows its last "/" or "\", without control characters
// (C0, DEL and C1; a malformed byte becomes U+FFFD), without leading dots, cut on a character
// boundary to kLongestDownloadName bytes with its extension kept where it has a short one, and
// kDefaultDownloadName when nothing but spaces is left.
std::string safeDownloadName(std::string_view suggested);

// The n-th name to try for a safe name when the ones before it are taken: the name itself for
// 0, then "report (1).csv", "report (2).csv", ..., still at most kLongestDownloadName bytes.
std::string numberedDownloadName(std::string_view safeName, unsigned n);

} // namespace platform::common
