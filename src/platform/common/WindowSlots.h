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
    // GetWindowLongA and SetWindowLongA of such a window: the procedure's index (GWL_WNDPROC)
    // reads the slot, or puts a new procedure in it and returns the one it held; every other
    // index reads 0 and keeps nothing, as does a window that does not exist.
    static toolkit::LONG_PTR windowLong(toolkit::HWND hWnd, int index);
    static toolkit::LONG_PTR setWindowLong(toolkit::HWND hWnd, int index, toolkit::LONG_PTR value);
    static toolkit::LRESULT call(toolkit::LONG_PTR proc, toolkit::HWND hWnd, toolkit::UINT msg,
                                 toolkit::WPARAM wParam, toolkit::LPARAM lParam);

    // The toolkit's own procedure: hands the message to the window's form.
    static toolkit::LRESULT toolkitProcedure(toolkit::HWND hWnd, toolkit::UINT msg,
                                             toolkit::WPARAM wParam, toolkit::LPARAM lParam);

private:
    static toolkit::LONG_PTR procedure(toolkit::HWND hWnd);
};

} // namespace platform::common
