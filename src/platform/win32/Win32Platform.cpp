#include "Win32Platform.h"

#include "BrowserEmulation.h"
#include "CommandLine.h"
#include "ModulePath.h"
#include "WideText.h"
#include "Win32Browser.h"
#include "Win32Menu.h"
#include "Win32PictureBox.h"
#include "Win32TextBox.h"
#include "Win32Window.h"

#include <algorithm>

namespace platform::win32 {

namespace {

// The resource ids of the icons, as the resource script numbers them.
constexpr WORD kNormalIconResource = 1;
constexpr WORD kAlternateIconResource = 2;

// The session namespace: one copy per signed-in user, as a second agent on a terminal server
// has a client of their own.
constexpr char kInstanceMutex[] = "Local\\Orvanekf";

Win32Window& windowOf(toolkit::NativeWindow& window) {
    return static_cast<Win32Window&>(window);
}

BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        return TRUE;
    }
    const RECT& r = info.rcWork;
    try {
        reinterpret_cast<std::vector<toolkit::PixelRect>*>(data)->push_back(
            {r.left, r.top, r.right - r.left, r.bottom - r.top});
    } catch (...) {
        // Nothing may travel through the system's frames that called back; the monitors
        // counted so far are the answer.
        return FALSE;
    }
    return TRUE;
}

} // namespace

Win32Platform::OleSession::OleSession() : result(OleInitialize(nullptr)) {}

Win32Platform::OleSession::~OleSession() {
    if (SUCCEEDED(result)) {
        OleUninitialize();
    }
}

Win32Platform::Win32Platform() {
    // Before the first browser: the control reads the mode once, when its engine first loads.
    requestModernBrowserMode(executableFileName());
}

Win32Platform::~Win32Platform() = default;

std::string Win32Platform::appPath() {
    const std::wstring path = executablePath();
    // The client's strings are UTF-8; it converts a path to the ANSI code page itself where it
    // hands one to the system.
    const std::size_t slash = path.find_last_of(L"\\/");
    return fromWide(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash));
}

bool Win32Platform::prevInstance() {
    if (!m_instanceMutex) {
        m_instanceMutex.reset(CreateMutexA(nullptr, FALSE, kInstanceMutex));
        // The handle stays open to the end of the process, so that the copies started after
        // this one find the mutex.
        return m_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;
    }
    return false;
}

std::string Win32Platform::commandLine() {
    return fromWide(argumentsOf(GetCommandLineW()));
}

int Win32Platform::pixelsPerInch(int axis) {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, axis) : 0;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : 96;
}

float Win32Platform::twipsPerPixelX() {
    // A whole number of twips, as the screen's own TwipsPerPixelX: 15 at 96 dpi, 12 at 120.
    return static_cast<float>(1440 / pixelsPerInch(LOGPIXELSX));
}

float Win32Platform::twipsPerPixelY() {
    return static_cast<float>(1440 / pixelsPerInch(LOGPIXELSY));
}

std::vector<toolkit::PixelRect> Win32Platform::workAreas() {
    std::vector<toolkit::PixelRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, &addWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

Win32Platform::LoadedIcon& Win32Platform::loaded(toolkit::IconId id) {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) {
        const WORD resource =
            id == toolkit::IconId::Normal ? kNormalIconResource : kAlternateIconResource;
        const auto load = [resource](int widthMetric, int heightMetric) {
            return UniqueIcon(static_cast<HICON>(LoadImageW(
                moduleInstance(), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_DEFAULTCOLOR)));
        };
        it =
            m_icons
                .emplace(id, LoadedIcon{load(SM_CXSMICON, SM_CYSMICON), load(SM_CXICON, SM_CYICON)})
                .first;
    }
    return it->second;
}

toolkit::HICON Win32Platform::icon(toolkit::IconId id) {
    return toolkitIcon(loaded(id).small.get());
}

HICON Win32Platform::largeIcon(toolkit::IconId id) {
    return loaded(id).large.get();
}

std::unique_ptr<toolkit::NativeWindow> Win32Platform::createWindow(const toolkit::WindowSpec& spec,
                                                                   toolkit::WindowSink& sink) {
    return std::make_unique<Win32Window>(*this, spec, sink);
}

std::unique_ptr<toolkit::NativeMenu>
Win32Platform::createMenu(toolkit::NativeWindow& owner,
                          const std::vector<toolkit::MenuItemSpec>& items) {
    return std::make_unique<Win32Menu>(windowOf(owner).hwnd(), items);
}

std::unique_ptr<toolkit::NativeBrowser>
Win32Platform::createBrowser(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) {
    return std::make_unique<Win32Browser>(*this, windowOf(owner).hwnd(), bounds);
}

std::unique_ptr<toolkit::NativeTransfer> Win32Platform::createTransfer(toolkit::NativeWindow&) {
    return std::make_unique<Win32Transfer>(m_internet);
}

std::unique_ptr<toolkit::NativeTextBox>
Win32Platform::createTextBox(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) {
    return std::make_unique<Win32TextBox>(windowOf(owner).hwnd(), bounds);
}

std::unique_ptr<toolkit::NativePictureBox>
Win32Platform::createPictureBox(toolkit::NativeWindow&, const toolkit::PixelRect&) {
    return std::make_unique<Win32PictureBox>();
}

void Win32Platform::browserCreated(Win32Browser& browser) {
    m_browsers.push_back(&browser);
}

void Win32Platform::browserDestroyed(Win32Browser& browser) {
    std::erase(m_browsers, &browser);
}

bool Win32Platform::focusBrowserIn(HWND owner) {
    for (Win32Browser* browser : m_browsers) {
        if (browser->owner() == owner) {
            return browser->takeFocus();
        }
    }
    return false;
}

namespace {

// A key, or a mouse button going down or up: what the agent does on purpose. Moving the mouse
// and turning its wheel are not.
bool isAgentInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

} // namespace

void Win32Platform::dispatch(MSG& msg) {
    // pump() may run inside a message being dispatched (a test's does): the target of the
    // message around it comes back when the inner one is done.
    const HWND outerTarget = m_inputTarget;
    m_inputTarget = isAgentInput(msg.message) ? msg.hwnd : nullptr;
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        // By index: a page's own code may close a browser while it handles the keystroke.
        for (std::size_t i = 0; i < m_browsers.size(); ++i) {
            if (m_browsers[i]->translateAccelerator(msg)) {
                m_inputTarget = outerTarget;
                return;
            }
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    m_inputTarget = outerTarget;
}

void Win32Platform::run() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        dispatch(msg);
    }
}

void Win32Platform::pump(DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            dispatch(msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now),
                                  QS_ALLINPUT);
    }
}

// Until the log file exists, support lines go where the duty lines go: the debugger's output.
toolkit::BOOL Win32Platform::showNotice(toolkit::NoticeKind, toolkit::NOTIFYICONDATAA_V2* balloon) {
    return system().Shell_NotifyIconA(toolkit::NIM_MODIFY, balloon);
}

void Win32Platform::logEvent(const std::string& utf8) {
    ::OutputDebugStringA(("Orvanekf: " + utf8 + "\n").c_str());
}

void Win32Platform::endNow() {
    // TerminateProcess rather than ExitProcess: the latter runs the detach code of every DLL
    // and the C runtime's exit handlers, and nothing at all may run after the end.
    TerminateProcess(GetCurrentProcess(), 0);
    for (;;) {
        Sleep(INFINITE);
    }
}

} // namespace platform::win32
