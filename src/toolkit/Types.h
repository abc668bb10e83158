#pragma once

// The value types that cross the seam between the client and a platform. They keep the widths
// that the records and calls of the client's home platform (32-bit Windows) give them, so that
// a record laid out here can be handed to that system as it is.

#include <cstdint>

namespace toolkit {

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;

// A pointer-sized integer: the window-procedure slot holds one. It is 32 bits wide on the
// client's home platform and as wide as a pointer elsewhere.
using WORD = std::uint16_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Window and icon handles travel in 32-bit fields of the tray record, so every platform hands
// out handles that fit in 32 bits.
using HWND = std::uint32_t;
using HICON = std::uint32_t;

// A kernel object handle (a process or its token). Only the system that made it reads it.
using HANDLE = std::uintptr_t;
// An open registry key, or one of the predefined roots (HKEY_LOCAL_MACHINE, ...).
using HKEY = std::uintptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The toolkit's booleans are 16-bit integers, true = -1 and false = 0.
using Bool16 = std::int16_t;
inline constexpr Bool16 kTrue = -1;
inline constexpr Bool16 kFalse = 0;

inline constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
// SendMessageTimeoutA to every top-level window, hidden ones included.
inline constexpr HWND HWND_BROADCAST = 0xFFFF;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
inline constexpr int GWL_WNDPROC = -4;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;

inline constexpr UINT WM_SIZE = 0x0005;
// A window became the active one (the low word of wParam WA_ACTIVE or WA_CLICKACTIVE) or
// stopped being it (WA_INACTIVE).
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;

// The wParam of WM_SIZE: how the window's state changed.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;

constexpr UINT loWord(LPARAM value) {
    return static_cast<UINT>(value) & 0xFFFFu;
}

} // namespace toolkit
