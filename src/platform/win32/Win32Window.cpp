#include "Win32Window.h"

#include "WideText.h"
#include "Win32Platform.h"
#include "WindowClass.h"
#include "toolkit/Error.h"

namespace platform::win32 {

namespace {

constexpr const wchar_t* kClassName = Win32Window::kClassName;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

void registerClass(WNDPROC procedure) {
    static const ATOM atom = registerWindowClass(kClassName, procedure, COLOR_BTNFACE);
    if (atom == 0) {
        throw toolkit::Error("the window class cannot be registered");
    }
}

} // namespace

Win32Window::Win32Window(Win32Platform& platform, const toolkit::WindowSpec& spec,
                         toolkit::WindowSink& sink)
    : m_platform(platform) {
    registerClass(&Win32Window::procedure);
    RECT outer{0, 0, spec.clientWidth, spec.clientHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    // Every form starts at the system's default place; the client moves the login window
    // where the settings file says afterwards.
    const HWND created =
        CreateWindowExW(kExStyle, kClassName, toWide(spec.caption).c_str(), kStyle, CW_USEDEFAULT,
                        CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                        nullptr, moduleInstance(), this);
    if (!created) {
        throw toolkit::Error("the window cannot be created");
    }
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(platform.largeIcon(spec.icon)));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(systemIcon(platform.icon(spec.icon))));
    m_sink = &sink;
}

Win32Window::~Win32Window() {
    m_sink = nullptr;
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hWnd);
}

LRESULT CALLBACK Win32Window::procedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (self && self->m_keepHidden && msg == WM_WINDOWPOSCHANGING) {
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
    }
    if (!self || !self->m_sink) {
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    try {
        // The form may destroy this window, and this object with it, while it handles the
        // message; nothing here touches either afterwards.
        return self->m_sink->handleMessage(msg, wParam, lParam);
    } catch (...) {
        // The form drops the errors of its events itself; anything else must still not travel
        // through the system's frames that called this procedure.
        return 0;
    }
}

void Win32Window::show() {
    ShowWindow(m_hWnd, SW_SHOW);
}

void Win32Window::hide() {
    ShowWindow(m_hWnd, SW_HIDE);
}

bool Win32Window::visible() const {
    return IsWindowVisible(m_hWnd) != FALSE;
}

void Win32Window::setCaption(const std::string& utf8) {
    SetWindowTextW(m_hWnd, toWide(utf8).c_str());
}

std::string Win32Window::caption() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    return fromWide(text);
}

void Win32Window::move(int x, int y) {
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

toolkit::PixelRect Win32Window::frame() const {
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32Window::setClientSize(int width, int height) {
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    // The system sends WM_SIZE with the new client area before the call returns.
    SetWindowPos(m_hWnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Window::windowState() const {
    if (IsIconic(m_hWnd)) {
        return 1;
    }
    return IsZoomed(m_hWnd) ? 2 : 0;
}

void Win32Window::setWindowState(int state) {
    if (state == windowState()) {
        return;
    }
    if (!visible()) {
        setHiddenState(state);
        return;
    }
    ShowWindow(m_hWnd, state == 1 ? SW_MINIMIZE : state == 2 ? SW_MAXIMIZE : SW_RESTORE);
}

void Win32Window::setHiddenState(int state) {
    // Every show command of the system shows the window too, and a hidden window must stay
    // hidden when its state changes: the client minimises, hides and then restores its login
    // window, and saves the position of the restored, hidden window later. The command runs as
    // usual, so the system itself moves the window and reports the change as WM_SIZE; only the
    // showing is taken out of the move on its way (WM_WINDOWPOSCHANGING, in procedure()).
    m_keepHidden = true;
    ShowWindow(m_hWnd, state == 1   ? SW_SHOWMINNOACTIVE
                       : state == 2 ? SW_SHOWMAXIMIZED
                                    : SW_SHOWNOACTIVATE);
    m_keepHidden = false;
}

void Win32Window::bringToFront() {
    SetForegroundWindow(m_hWnd);
    BringWindowToTop(m_hWnd);
}

void Win32Window::setTimer(toolkit::UINT id, toolkit::UINT intervalMs) {
    SetTimer(m_hWnd, id, intervalMs, nullptr);
}

void Win32Window::killTimer(toolkit::UINT id) {
    KillTimer(m_hWnd, id);
}

toolkit::LRESULT Win32Window::defaultProc(toolkit::UINT msg, toolkit::WPARAM wParam,
                                          toolkit::LPARAM lParam) {
    // The system gives an activated window the focus itself, and its default procedure keeps
    // it there; the page inside would not get a key until the agent clicked into it. The
    // focus arrives while the window is being shown, before it counts as visible.
    if (msg == WM_SETFOCUS && m_platform.focusBrowserIn(m_hWnd)) {
        return 0;
    }
    return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

} // namespace platform::win32
