#include "Module1.h"

#include "toolkit/App.h"
#include "toolkit/Platform.h"

namespace loginwindow::Module1 {

toolkit::LONG_PTR oldwndproc = 0;

toolkit::LRESULT WindowProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                            toolkit::LPARAM lParam) {
    if (msg == toolkit::WM_QUERYENDSESSION) {
        toolkit::platform().logEvent("end (the session ends)");
        // No answer goes back: the session may end, and the client is gone before it does.
        toolkit::App::endNow();
    }
    if (msg == toolkit::WM_ENDSESSION && wParam != 0) {
        toolkit::platform().logEvent("end (the session ends)");
        toolkit::App::endNow();
    }
    return toolkit::system().CallWindowProcA(oldwndproc, hWnd, msg, wParam, lParam);
}

} // namespace loginwindow::Module1
