#pragma once

// Window procedures of the client in the system's window-procedure slot.
//
// The client writes its procedures (the login window's WindowProc, say) with the toolkit's
// types and the compiler's default calling convention. 32-bit Windows calls a window procedure
// with __stdcall, where the callee removes its arguments from the stack, so a client procedure
// cannot sit in the slot itself. The bridge puts a __stdcall trampoline in its place that calls
// it, and maps between the two on every way in and out of the slot: the client reads back the
// very value it installed, and CallWindowProcA with that value calls through the trampoline.
// Values that the system hands out (the window class's procedure, or the handle by which the
// system lets an ANSI caller reach a Unicode procedure) pass through unchanged.
//
// Contract: user-interface thread only. Each distinct client procedure takes one trampoline for
// the rest of the process; there are kTrampolines of them, far more than the client needs.

#include "WinApi.h"

#include <cstddef>

namespace platform::win32::ProcedureBridge {

inline constexpr std::size_t kTrampolines = 16;

// What goes into the system's slot for a value that the client hands to SetWindowLongA.
// Throws toolkit::Error when every trampoline is taken.
LONG_PTR toSystem(toolkit::LONG_PTR clientValue);
// What the client sees of a value that the system's slot held.
toolkit::LONG_PTR toClient(LONG_PTR systemValue);
// What CallWindowProcA is to call for a value that the client holds.
WNDPROC callable(toolkit::LONG_PTR clientValue);

} // namespace platform::win32::ProcedureBridge
