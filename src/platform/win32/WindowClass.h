#pragma once

// The window classes of this module: the forms' and the browser hosts'.

#include "WinApi.h"

namespace platform::win32 {

// Registers a window class of the executable with the arrow cursor and the system colour
// `background` (COLOR_...) behind it; 0 when the system refuses. A caller registers its class
// once, before its first window.
ATOM registerWindowClass(const wchar_t* name, WNDPROC procedure, int background);

} // namespace platform::win32
