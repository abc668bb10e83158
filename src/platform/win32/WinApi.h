#pragma once

// The one way into the system's headers for the Win32 platform.
//
// The toolkit names its constants as the system does (WM_SIZE, NIM_ADD, GWL_WNDPROC, ...), and
// the system's headers define those very names as macros. The toolkit's headers therefore have
// to be read before the system's: every file of this platform reaches <windows.h> through this
// header and never directly, and after it the code uses the system's macros, not the toolkit's
// names for the same numbers.

#include "toolkit/Native.h"
#include "toolkit/Platform.h"
#include "toolkit/Records.h"
#include "toolkit/System.h"
#include "toolkit/Types.h"

#include <cstdint>
#include <windows.h>

static_assert(sizeof(void*) == 4, "the Win32 platform is built for 32-bit Windows");

namespace platform::win32 {

// Window and icon handles are 32-bit integers in the toolkit and pointers in the system; on
// 32-bit Windows both are the same 32 bits.
inline HWND systemWindow(toolkit::HWND hWnd) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hWnd));
}
inline toolkit::HWND toolkitWindow(HWND hWnd) {
    return static_cast<toolkit::HWND>(reinterpret_cast<std::uintptr_t>(hWnd));
}
inline HICON systemIcon(toolkit::HICON icon) {
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(icon));
}
inline toolkit::HICON toolkitIcon(HICON icon) {
    return static_cast<toolkit::HICON>(reinterpret_cast<std::uintptr_t>(icon));
}

// The module that holds the resources and registers the window classes: the executable.
inline HINSTANCE moduleInstance() {
    return GetModuleHandleW(nullptr);
}

} // namespace platform::win32
