#pragma once

// The window-procedure slot for platforms whose windows have none of their own (the simulated
// platform, GTK). It gives each window a handle and a slot that starts out holding the toolkit's
// own procedure, so that GetWindowLongA/SetWindowLongA/CallWindowProcA subclass a window exactly
// as they do on Windows.
//
// Contract: user-interface thread only. A platform adds a window when it creates it, removes it
// when it destroys it, and sends every message of the window through send().

#include "toolkit/Native.h"
#include "toolkit/Types.h"

namespace platform::common {

class WindowSlots {
public:
    // Registers a window and returns its new handle.
    static toolkit::HWND add(toolkit::WindowSink& sink);
    static void remove(toolkit::HWND hWnd);
    static bool exists(toolkit::HWND hWnd);

    // Calls the procedure in the window's slot; 0 for a window that does not exist.
    static toolkit::LRESULT send(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                                 toolkit::LPARAM lParam);
    static toolkit::LONG_PTR procedure(toolkit::HWND hWnd);
    // Puts a new procedure in the slot and returns the one it held (0 for no such window).
    static toolkit::LONG_PTR setProcedure(toolkit::HWND hWnd, toolkit::LONG_PTR proc);
    static toolkit::LRESULT call(toolkit::LONG_PTR proc, toolkit::HWND hWnd, toolkit::UINT msg,
                                 toolkit::WPARAM wParam, toolkit::LPARAM lParam);

    // The toolkit's own procedure: hands the message to the window's form.
    static toolkit::LRESULT toolkitProcedure(toolkit::HWND hWnd, toolkit::UINT msg,
                                             toolkit::WPARAM wParam, toolkit::LPARAM lParam);
};

} // namespace platform::common
