#pragma once

// The login window's replacement window procedure. The end of the Windows session ends the
// client on the spot; every other message goes to the procedure it replaced, unchanged.

#include "toolkit/Types.h"

namespace loginwindow::Module1 {

// The login window's procedure before the load step replaced it.
extern tk::LONG_PTR oldwndproc;

tk::LRESULT WindowProc(tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam);

} // namespace loginwindow::Module1
