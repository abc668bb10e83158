// The Wine tests' probe: a small program of our own that runs in the same desktop as the client
// and looks at its windows from outside, or sends them what the system or the shell would.
//
//   orvanekf-probe watch CLASS MS OUTFILE
//       Writes "ready", then one line for every change it sees in the top-level windows of
//       that class during MS milliseconds (looking every few milliseconds), then "end"; a
//       window's line gives the size of its browser's window (browser=) and of the control's
//       window in it (page=), "0x0" where there is none. Each
//       line is flushed at once, so a probe that is ended early leaves what it saw. A hidden
//       top-level window of its own notes the end of the Windows session as it reaches every
//       program: "queryendsession" and "endsession WPARAM".
//   orvanekf-probe post CLASS MSG WPARAM LPARAM
//       Posts the message to the first window of the class, as the shell posts a callback.
//   orvanekf-probe send CLASS MSG WPARAM LPARAM
//       Sends it and waits at most five seconds for the answer, as the system sends
//       WM_QUERYENDSESSION; a receiver that ends instead of answering is no error.
//   orvanekf-probe move CLASS X Y
//       Moves the first window of the class to X, Y on the screen, as the agent's mouse would.
//   orvanekf-probe key CLASS VK
//       Posts a key press and release of the virtual key VK to the window that has the
//       keyboard focus in the thread of the first window of the class, as the system posts a
//       keystroke, and prints that window's class. The focus must be in the window's browser,
//       where the agent types into the page: status 3 when it is anywhere else, 2 also when
//       the window holds no browser.
//   orvanekf-probe press CLASS [ctrl+]VK
//       Makes the first window of the class the foreground window and types the virtual key VK
//       into it as the keyboard does (SendInput: its press and release, inside Ctrl's press
//       and release for ctrl+), so that the client's thread takes the keystroke from the
//       system's input with the keyboard's state (GetKeyState) as it is then. The focus must
//       be in the window's browser, as for key (status 3 when it does not get there).
//   orvanekf-probe tray MS OUTFILE
//       Writes "ready", then "tray T CHECKSUM" for every change it sees in the pixels of the
//       taskbar's notification area during MS milliseconds (T: milliseconds since the start,
//       looking every 10 ms), and "tips T" followed by a tab and the text of each tooltip
//       window shown (the shell's balloons) whenever those change, then "end": how a test sees
//       the tray icon's picture change and its balloons come and go.
//   orvanekf-probe standin CLASS LINE
//       Writes LINE into the command pipe of the tests' stand-in browser control in the process
//       of the first window of the class (tests/wine/standin/Channel.h says what it takes).
//
// CLASS may also be one window's handle in 0x form, as the watch's lines give it.
// Arguments arrive as UTF-16 (wmain), so the output file's path may hold any character.
// Numbers may be decimal or 0x-hexadecimal. The exit status is 0, or 2 when no window of the
// class exists (post, send, move) or the arguments are wrong.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                        nullptr, nullptr);
    return text;
}

long number(const wchar_t* text) {
    return static_cast<long>(std::wcstoul(text, nullptr, 0));
}

std::vector<HWND> windowsOf(const wchar_t* className) {
    std::vector<HWND> found;
    HWND hWnd = nullptr;
    while ((hWnd = FindWindowExW(nullptr, hWnd, className, nullptr)) != nullptr) {
        found.push_back(hWnd);
    }
    return found;
}

// Everything the tests look at, on one line; the caption comes last since it may hold spaces.
std::string describe(HWND hWnd) {
    RECT outer{};
    GetWindowRect(hWnd, &outer);
    RECT client{};
    GetClientRect(hWnd, &client);
    const LONG style = GetWindowLongA(hWnd, GWL_STYLE);
    const LONG exStyle = GetWindowLongA(hWnd, GWL_EXSTYLE);
    wchar_t caption[512] = {};
    GetWindowTextW(hWnd, caption, 512);
    const HWND host = FindWindowExW(hWnd, nullptr, L"OrvanekfBrowserHost", nullptr);
    const HWND control = host ? GetWindow(host, GW_CHILD) : nullptr;
    RECT browser{};
    RECT page{};
    if (host) {
        GetClientRect(host, &browser);
    }
    if (control) {
        GetClientRect(control, &page);
    }
    char line[1400];
    std::snprintf(line, sizeof line,
                  "window hwnd=0x%lx visible=%d iconic=%d topmost=%d foreground=%d x=%ld y=%ld "
                  "width=%ld height=%ld client=%ldx%ld browser=%ldx%ld page=%ldx%ld maximizebox=%d "
                  "minimizebox=%d thickframe=%d caption=%s",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hWnd)),
                  IsWindowVisible(hWnd) ? 1 : 0, IsIconic(hWnd) ? 1 : 0,
                  (exStyle & WS_EX_TOPMOST) ? 1 : 0, GetForegroundWindow() == hWnd ? 1 : 0,
                  outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                  client.right, client.bottom, browser.right, browser.bottom, page.right,
                  page.bottom, (style & WS_MAXIMIZEBOX) ? 1 : 0, (style & WS_MINIMIZEBOX) ? 1 : 0,
                  (style & WS_THICKFRAME) ? 1 : 0, utf8(caption).c_str());
    return line;
}

FILE* g_out = nullptr;

void note(const char* line) {
    std::fprintf(g_out, "%s\n", line);
    std::fflush(g_out);
}

LRESULT CALLBACK sessionProcedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_QUERYENDSESSION) {
        note("queryendsession");
        return TRUE;
    }
    if (msg == WM_ENDSESSION) {
        note(wParam ? "endsession 1" : "endsession 0");
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// A window of the probe's own that hears what the system tells every program.
HWND sessionWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = sessionProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"OrvanekfProbe";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

void waitDispatching(DWORD ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
}

int watch(const wchar_t* className, DWORD ms, const wchar_t* outFile) {
    g_out = _wfopen(outFile, L"wb");
    if (!g_out) {
        return 2;
    }
    FILE* out = g_out;
    sessionWindow();
    note("ready");
    std::map<HWND, std::string> seen;
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (GetTickCount64() < deadline) {
        std::map<HWND, std::string> now;
        for (HWND hWnd : windowsOf(className)) {
            now[hWnd] = describe(hWnd);
        }
        for (const auto& [hWnd, line] : now) {
            const auto before = seen.find(hWnd);
            if (before == seen.end() || before->second != line) {
                std::fprintf(out, "%s\n", line.c_str());
                std::fflush(out);
            }
        }
        for (const auto& [hWnd, line] : seen) {
            if (!now.contains(hWnd)) {
                std::fprintf(out, "gone hwnd=0x%lx\n",
                             static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hWnd)));
                std::fflush(out);
            }
        }
        seen = std::move(now);
        waitDispatching(5);
    }
    std::fputs("end\n", out);
    std::fclose(out);
    return 0;
}

// A class name, or a window's own handle in 0x form as the watch writes it.
// The notification area of the desktop's taskbar, where Wine's shell draws the icons.
HWND notificationArea() {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    const HWND area =
        taskbar ? FindWindowExW(taskbar, nullptr, L"TrayNotifyWnd", nullptr) : nullptr;
    return area ? area : taskbar;
}

// A checksum of what the screen shows inside the window's rectangle, read from the screen
// itself (another process's window keeps its pixels to itself under Wine).
unsigned long pixelsOf(HWND hWnd) {
    RECT area{};
    GetWindowRect(hWnd, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    unsigned long sum = 5381;
    const auto* pixel = static_cast<const std::uint32_t*>(bits);
    for (int i = 0; pixel && i < width * height; ++i) {
        sum = sum * 33 + (pixel[i] & 0xFFFFFF);
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return sum;
}

// The texts of the tooltip windows shown now (the shell's balloons and icon tips among
// them), each after a tab.
std::string shownTips() {
    std::string tips;
    HWND tip = nullptr;
    while ((tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) != nullptr) {
        if (!IsWindowVisible(tip)) {
            continue;
        }
        wchar_t text[512] = {};
        DWORD_PTR copied = 0;
        SendMessageTimeoutW(tip, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                            1000, &copied);
        tips += "\t" + utf8(text);
    }
    return tips;
}

int watchTray(DWORD ms, const wchar_t* outFile) {
    FILE* out = _wfopen(outFile, L"wb");
    if (!out) {
        return 2;
    }
    std::fputs("ready\n", out);
    std::fflush(out);
    const ULONGLONG start = GetTickCount64();
    unsigned long last = 0;
    std::string lastTips;
    while (GetTickCount64() - start < ms) {
        const HWND area = notificationArea();
        const unsigned long now = area ? pixelsOf(area) : 0;
        if (now != last) {
            std::fprintf(out, "tray %llu %lx\n", GetTickCount64() - start, now);
            std::fflush(out);
            last = now;
        }
        const std::string tips = shownTips();
        if (tips != lastTips) {
            std::fprintf(out, "tips %llu%s\n", GetTickCount64() - start, tips.c_str());
            std::fflush(out);
            lastTips = tips;
        }
        Sleep(10);
    }
    std::fputs("end\n", out);
    std::fclose(out);
    return 0;
}

HWND firstOf(const wchar_t* className) {
    if (className[0] == L'0' && (className[1] == L'x' || className[1] == L'X')) {
        const auto handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number(className)));
        return IsWindow(handle) ? handle : nullptr;
    }
    return FindWindowW(className, nullptr);
}

std::string classOf(HWND hWnd) {
    wchar_t className[256] = {};
    GetClassNameW(hWnd, className, 256);
    return utf8(className);
}

// The window with the keyboard focus in the form's thread, where it is inside the form's
// browser; null (with the reason written) where it is not.
HWND focusInBrowser(HWND form) {
    const HWND host = FindWindowExW(form, nullptr, L"OrvanekfBrowserHost", nullptr);
    if (!host) {
        std::fprintf(stderr, "no browser in 0x%lx\n",
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(form)));
        return nullptr;
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
    const HWND target = thread.hwndFocus;
    if (!target || !IsChild(host, target)) {
        std::fprintf(stderr, "the focus is not in the browser but in 0x%lx (%s)\n",
                     static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(target)),
                     target ? classOf(target).c_str() : "none");
        return nullptr;
    }
    return target;
}

int postKey(HWND form, UINT key) {
    if (!FindWindowExW(form, nullptr, L"OrvanekfBrowserHost", nullptr)) {
        focusInBrowser(form);
        return 2;
    }
    const HWND target = focusInBrowser(form);
    if (!target) {
        return 3;
    }
    // The lParam of a keystroke: a repeat count of 1 and the key's scan code; the release
    // also carries the previous-state and transition bits (30 and 31).
    const DWORD scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC) << 16;
    constexpr DWORD kOnce = 1;
    constexpr DWORD kReleased = 0xC0000000;
    PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(scan | kOnce));
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(scan | kOnce | kReleased));
    std::printf("key 0x%lx %s\n",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(target)),
                classOf(target).c_str());
    return 0;
}

INPUT keyInput(WORD key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

int pressKey(HWND form, const std::wstring& key) {
    const bool control = key.starts_with(L"ctrl+");
    const auto vk = static_cast<WORD>(number(key.c_str() + (control ? 5 : 0)));
    SetForegroundWindow(form);
    // The system makes the window the foreground one, and the window passes the focus on to
    // its browser, through the client's own messages: a while after the call.
    HWND target = nullptr;
    for (int look = 0; look < 500 && !target; ++look) {
        if (GetForegroundWindow() == form) {
            GUITHREADINFO thread{};
            thread.cbSize = sizeof thread;
            GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &thread);
            const HWND host = FindWindowExW(form, nullptr, L"OrvanekfBrowserHost", nullptr);
            if (thread.hwndFocus && host && IsChild(host, thread.hwndFocus)) {
                target = thread.hwndFocus;
            }
        }
        if (!target) {
            Sleep(10);
        }
    }
    if (!target) {
        focusInBrowser(form);
        return 3;
    }
    std::vector<INPUT> inputs;
    if (control) {
        inputs.push_back(keyInput(VK_CONTROL, false));
    }
    inputs.push_back(keyInput(vk, false));
    inputs.push_back(keyInput(vk, true));
    if (control) {
        inputs.push_back(keyInput(VK_CONTROL, true));
    }
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::printf("press %s0x%x into 0x%lx %s\n", control ? "ctrl+" : "", vk,
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(target)),
                classOf(target).c_str());
    return sent == inputs.size() ? 0 : 3;
}

int tellStandIn(HWND hWnd, const std::wstring& line) {
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    const std::wstring pipe = L"\\\\.\\pipe\\orvanekf-standin-" + std::to_wstring(process);
    HANDLE out = INVALID_HANDLE_VALUE;
    // The stand-in's reader takes one writer at a time and makes the pipe anew after each.
    for (int attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
        out = CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (out == INVALID_HANDLE_VALUE) {
            WaitNamedPipeW(pipe.c_str(), 1000);
        }
    }
    if (out == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no stand-in pipe in process %lu\n", process);
        return 3;
    }
    const std::string bytes = utf8(line) + "\n";
    DWORD written = 0;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(out);
    return written == bytes.size() ? 0 : 3;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    const std::wstring command = argv[1];
    const wchar_t* className = argv[2];
    if (command == L"tray" && argc == 4) {
        return watchTray(static_cast<DWORD>(number(argv[2])), argv[3]);
    }
    if (command == L"watch" && argc == 5) {
        return watch(className, static_cast<DWORD>(number(argv[3])), argv[4]);
    }
    const HWND hWnd = firstOf(className);
    if (!hWnd) {
        std::fprintf(stderr, "no window of class %s\n", utf8(className).c_str());
        return 2;
    }
    if ((command == L"post" || command == L"send") && argc == 6) {
        const auto msg = static_cast<UINT>(number(argv[3]));
        const auto wParam = static_cast<WPARAM>(number(argv[4]));
        const auto lParam = static_cast<LPARAM>(number(argv[5]));
        if (command == L"post") {
            PostMessageA(hWnd, msg, wParam, lParam);
        } else {
            DWORD_PTR answer = 0;
            SendMessageTimeoutA(hWnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &answer);
        }
        std::printf("%s 0x%lx\n", utf8(command).c_str(),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hWnd)));
        return 0;
    }
    if (command == L"standin" && argc == 4) {
        return tellStandIn(hWnd, argv[3]);
    }
    if (command == L"press" && argc == 4) {
        return pressKey(hWnd, argv[3]);
    }
    if (command == L"key" && argc == 4) {
        return postKey(hWnd, static_cast<UINT>(number(argv[3])));
    }
    if (command == L"move" && argc == 5) {
        SetWindowPos(hWnd, nullptr, static_cast<int>(number(argv[3])),
                     static_cast<int>(number(argv[4])), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        std::printf("%s\n", describe(hWnd).c_str());
        return 0;
    }
    return 2;
}
