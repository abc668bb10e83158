/*
 * Maps each window handle to its message sink and its current procedure. send() calls whatever the
 * slot holds; a new slot holds toolkitProcedure, which looks the handle up again to find the sink.
 * A procedure installed with setProcedure() sees messages first and passes them on by giving the
 * returned old value to call().
 */
#include "WindowSlots.h"

#include <map>

namespace tk {

namespace {

struct Slot {
    WindowSink* sink;
    LONG_PTR proc;
};

std::map<HWND, Slot>& slots() {
    static std::map<HWND, Slot> table;
    return table;
}

// Handles look like Windows' own (small multiples of four) and are never reused in a run, so
// a stale handle cannot reach a new window.
HWND g_nextHandle = 0x10010;

} // namespace

HWND WindowSlots::add(WindowSink& sink) {
    const HWND hWnd = g_nextHandle;
    // The first window gets 0x10010 and the next 0x10014; remove() leaves the counter alone.
    g_nextHandle += 4;
    slots()[hWnd] = {&sink, reinterpret_cast<LONG_PTR>(&WindowSlots::toolkitProcedure)};
    return hWnd;
}

void WindowSlots::remove(HWND hWnd) {
    slots().erase(hWnd);
}

bool WindowSlots::exists(HWND hWnd) {
    return slots().contains(hWnd);
}

LRESULT WindowSlots::send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LONG_PTR proc = procedure(hWnd);
    return proc ? call(proc, hWnd, msg, wParam, lParam) : 0;
}

LONG_PTR WindowSlots::procedure(HWND hWnd) {
    const auto it = slots().find(hWnd);
    return it == slots().end() ? 0 : it->second.proc;
}

LONG_PTR WindowSlots::setProcedure(HWND hWnd, LONG_PTR proc) {
    const auto it = slots().find(hWnd);
    if (it == slots().end()) {
        return 0;
    }
    const LONG_PTR old = it->second.proc;
    it->second.proc = proc;
    return old;
}

LRESULT WindowSlots::call(LONG_PTR proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    return reinterpret_cast<WNDPROC>(proc)(hWnd, msg, wParam, lParam);
}

LRESULT WindowSlots::toolkitProcedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto it = slots().find(hWnd);
    // Looked up afresh, because a procedure that ran first may have removed the window; its
    // message then yields 0.
    return it == slots().end() ? 0 : it->second.sink->handleMessage(msg, wParam, lParam);
}

} // namespace tk
