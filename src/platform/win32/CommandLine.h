#pragma once

#include <string_view>

namespace platform::win32 {

// The arguments of a command line as the program's Command gives them: everything after the
// program's own name (which may be quoted), without the blanks before it, the rest unchanged.
std::wstring_view argumentsOf(std::wstring_view commandLine);

} // namespace platform::win32
