#include "Module1.h"

#include "toolkit/App.h"
#include "toolkit/Platform.h"

namespace loginwindow::Module1 {

tk::LONG_PTR oldwndproc = 0;

tk::LRESULT WindowProc(tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) {
    if (msg == tk::WM_QUERYENDSESSION) {
        // No answer goes back: the session may end, and the client is gone before it does.
        tk::App::endNow();
    }
    if (msg == tk::WM_ENDSESSION && wParam != 0) {
        tk::App::endNow();
    }
    return tk::system().CallWindowProcA(oldwndproc, hWnd, msg, wParam, lParam);
}

} // namespace loginwindow::Module1
