#pragma once

// The window-procedure slot for platforms whose windows have none of their own (the simulated
// platform, GTK). It gives each window a handle and a slot that starts out holding the toolkit's
// own procedure, so that GetWindowLongA/SetWindowLongA/CallWindowProcA subclass a window exactly
// as they do on Windows.
//
// Contract: user-interface thread only. A platform adds a window when it creates it, removes it
// when it destroys it, and sends every message of the window through send().

#include "Native.h"
#include "Types.h"

namespace tk {

class WindowSlots {
public:
    // Registers a window and returns its new handle.
    static HWND add(WindowSink& sink);
    static void remove(HWND hWnd);
    static bool exists(HWND hWnd);

    // Calls the procedure in the window's slot; 0 for a window that does not exist.
    static LRESULT send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LONG_PTR procedure(HWND hWnd);
    // Puts a new procedure in the slot and returns the one it held (0 for no such window).
    static LONG_PTR setProcedure(HWND hWnd, LONG_PTR proc);
    static LRESULT call(LONG_PTR proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // The toolkit's own procedure: hands the message to the window's form.
    static LRESULT toolkitProcedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

} // namespace tk
