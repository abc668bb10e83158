#include "WindowClass.h"

namespace platform::win32 {

ATOM registerWindowClass(const wchar_t* name, WNDPROC procedure, int background) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = moduleInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The system takes a colour index plus one in place of a brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

} // namespace platform::win32
