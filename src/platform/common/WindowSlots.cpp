/*
 * Keeps one table from window handle to message sink and current window procedure. A message
 * enters through send(), which calls whatever procedure the slot holds; a new slot holds
 * toolkitProcedure(), which passes the message to the sink. A subclassing procedure put in by
 * setWindowLong() gets the message first and can hand it on through call() with the old value it
 * was given.
 */
#include "WindowSlots.h"

#include <map>

namespace platform::common {

namespace {

struct Slot {
    toolkit::WindowSink* sink;
    toolkit::LONG_PTR proc;
};

// Built on first use, so it does not depend on the initialisation order of other files' globals.
std::map<toolkit::HWND, Slot>& slots() {
    static std::map<toolkit::HWND, Slot> table;
    return table;
}

// Handles look like Windows' own (small multiples of four) and are never reused in a run, so
// a stale handle cannot reach a new window.
toolkit::HWND g_nextHandle = 0x10010;

} // namespace

toolkit::HWND WindowSlots::add(toolkit::WindowSink& sink) {
    const toolkit::HWND hWnd = g_nextHandle;
    g_nextHandle += 4;
    // The table keeps only the sink's address, so the sink must live until remove() is called.
    slots()[hWnd] = {&sink, reinterpret_cast<toolkit::LONG_PTR>(&WindowSlots::toolkitProcedure)};
    return hWnd;
}

void WindowSlots::remove(toolkit::HWND hWnd) {
    slots().erase(hWnd);
}

bool WindowSlots::exists(toolkit::HWND hWnd) {
    return slots().contains(hWnd);
}

toolkit::LRESULT WindowSlots::send(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                                   toolkit::LPARAM lParam) {
    const toolkit::LONG_PTR proc = procedure(hWnd);
    return proc ? call(proc, hWnd, msg, wParam, lParam) : 0;
}

toolkit::LONG_PTR WindowSlots::procedure(toolkit::HWND hWnd) {
    const auto it = slots().find(hWnd);
    return it == slots().end() ? 0 : it->second.proc;
}

toolkit::LONG_PTR WindowSlots::windowLong(toolkit::HWND hWnd, int index) {
    return index == toolkit::GWL_WNDPROC ? procedure(hWnd) : 0;
}

toolkit::LONG_PTR WindowSlots::setWindowLong(toolkit::HWND hWnd, int index,
                                             toolkit::LONG_PTR value) {
    const auto it = slots().find(hWnd);
    if (index != toolkit::GWL_WNDPROC || it == slots().end()) {
        return 0;
    }
    // The caller needs the old value to pass messages on and to restore the slot later.
    const toolkit::LONG_PTR old = it->second.proc;
    it->second.proc = value;
    return old;
}

toolkit::LRESULT WindowSlots::call(toolkit::LONG_PTR proc, toolkit::HWND hWnd, toolkit::UINT msg,
                                   toolkit::WPARAM wParam, toolkit::LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    return reinterpret_cast<toolkit::WNDPROC>(proc)(hWnd, msg, wParam, lParam);
}

toolkit::LRESULT WindowSlots::toolkitProcedure(toolkit::HWND hWnd, toolkit::UINT msg,
                                               toolkit::WPARAM wParam, toolkit::LPARAM lParam) {
    // Looks the window up anew, since a subclassing procedure may have removed it before passing
    // the message on; the answer is then 0.
    const auto it = slots().find(hWnd);
    return it == slots().end() ? 0 : it->second.sink->handleMessage(msg, wParam, lParam);
}

} // namespace platform::common
