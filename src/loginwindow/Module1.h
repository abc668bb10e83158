#pragma once

// The login window's replacement window procedure. The end of the Windows session ends the
// client on the spot; every other message goes to the procedure it replaced, unchanged.

#include "toolkit/Types.h"

namespace loginwindow::Module1 {

// The login window's procedure before the load step replaced it.
extern toolkit::LONG_PTR oldwndproc;

toolkit::LRESULT WindowProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                            toolkit::LPARAM lParam);

} // namespace loginwindow::Module1
