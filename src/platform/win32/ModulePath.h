#pragma once

// Where the running executable is: the application folder and the name the system's
// per-program settings use are both taken from it.

#include "WinApi.h"

#include <string>

namespace platform::win32 {

// The executable's full path, of any length.
std::wstring executablePath();

} // namespace platform::win32
