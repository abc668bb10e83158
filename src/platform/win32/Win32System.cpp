#include "Win32System.h"

#include "ProcedureBridge.h"
#include "WideText.h"
#include "Win32Window.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

namespace platform::win32 {

namespace {

// This and toolkitHandle only recast the number, so a handle that one call returns can be given to
// the next, as GetCurrentProcess's is to OpenProcessToken.
HANDLE systemHandle(toolkit::HANDLE handle) {
    return reinterpret_cast<HANDLE>(handle);
}

toolkit::HANDLE toolkitHandle(HANDLE handle) {
    return reinterpret_cast<toolkit::HANDLE>(handle);
}

// The toolkit's key is the system's HKEY as an integer; the predefined roots are the same
// numbers on both sides on 32-bit Windows.
HKEY systemKey(toolkit::HKEY key) {
    return reinterpret_cast<HKEY>(key);
}

} // namespace

// The way leads through UTF-16, the form both conversions share: with code page 1252, the two
// UTF-8 bytes C3 A9 become one wide character and then the single byte E9.
std::string Win32System::toAnsi(std::string_view utf8) {
    return toCodePage(toWide(utf8), CP_ACP);
}

std::string Win32System::fromAnsi(std::string_view ansi) {
    return fromWide(fromCodePage(ansi, CP_ACP));
}

// The leading :: is needed here: without it the name would find this member first, and the
// function would call itself without end.
void Win32System::InitCommonControls() {
    ::InitCommonControls();
}

toolkit::BOOL Win32System::SetWindowPos(toolkit::HWND hWnd, toolkit::HWND insertAfter, int x, int y,
                                        int cx, int cy, toolkit::UINT flags) {
    // HWND_TOPMOST and the other special values are small negative numbers, the same 32 bits
    // in either form.
    return ::SetWindowPos(systemWindow(hWnd), systemWindow(insertAfter), x, y, cx, cy, flags);
}

toolkit::LONG_PTR Win32System::GetWindowLongA(toolkit::HWND hWnd, int index) {
    const LONG value = ::GetWindowLongA(systemWindow(hWnd), index);
    // Only the GWL_WNDPROC slot holds a procedure; a style or an id read through another index is
    // a plain number and must not go through the bridge.
    return index == GWL_WNDPROC ? ProcedureBridge::toClient(value) : value;
}

toolkit::LONG_PTR Win32System::SetWindowLongA(toolkit::HWND hWnd, int index,
                                              toolkit::LONG_PTR value) {
    if (index != GWL_WNDPROC) {
        return ::SetWindowLongA(systemWindow(hWnd), index, static_cast<LONG>(value));
    }
    // The client's procedure takes its system form before it is installed, and the one it replaces
    // takes its client form on the way back, so the client can keep that value for CallWindowProcA
    // or put it back later.
    const LONG previous = ::SetWindowLongA(systemWindow(hWnd), index,
                                           static_cast<LONG>(ProcedureBridge::toSystem(value)));
    return ProcedureBridge::toClient(previous);
}

toolkit::LRESULT Win32System::CallWindowProcA(toolkit::LONG_PTR proc, toolkit::HWND hWnd,
                                              toolkit::UINT msg, toolkit::WPARAM wParam,
                                              toolkit::LPARAM lParam) {
    return ::CallWindowProcA(ProcedureBridge::callable(proc), systemWindow(hWnd), msg, wParam,
                             lParam);
}

toolkit::BOOL Win32System::SetForegroundWindow(toolkit::HWND hWnd) {
    return ::SetForegroundWindow(systemWindow(hWnd));
}

toolkit::UINT Win32System::RegisterWindowMessageA(const char* name) {
    return ::RegisterWindowMessageA(name);
}

toolkit::BOOL Win32System::Shell_NotifyIconA(toolkit::DWORD message,
                                             toolkit::NOTIFYICONDATAA_V1* data) {
    // Both overloads cast to the same system type, so the shell tells the shorter record from the
    // longer one by its cbSize alone; the caller must set that to the size of the record it really
    // passes.
    return ::Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(data));
}

toolkit::BOOL Win32System::Shell_NotifyIconA(toolkit::DWORD message,
                                             toolkit::NOTIFYICONDATAA_V2* data) {
    return ::Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(data));
}

namespace {

// A broadcast of the client's is how a second start asks the running copy to show itself. The
// system lets a process bring a window to the front only while it is the foreground process or
// was allowed to by the one that is; the second start, just started by the agent, is, and the
// running copy in the tray is not. So the broadcast first hands the right on to every other
// process with a window of the client's class.
void allowOtherCopiesToTheFront() {
    const DWORD self = GetCurrentProcessId();
    for (HWND window = FindWindowExW(nullptr, nullptr, Win32Window::kClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, Win32Window::kClassName, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != 0 && process != self) {
            AllowSetForegroundWindow(process);
        }
    }
}

} // namespace

toolkit::LRESULT Win32System::SendMessageTimeoutA(toolkit::HWND hWnd, toolkit::UINT msg,
                                                  toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                                                  toolkit::UINT flags, toolkit::UINT timeoutMs,
                                                  toolkit::DWORD_PTR* result) {
    // The toolkit's handles are the system's numbers, HWND_BROADCAST's 0xFFFF included.
    const HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(hWnd));
    if (target == HWND_BROADCAST) {
        allowOtherCopiesToTheFront();
    }
    return ::SendMessageTimeoutA(target, msg, wParam, lParam, flags, timeoutMs,
                                 reinterpret_cast<PDWORD_PTR>(result));
}

toolkit::BOOL Win32System::FlashWindowEx(toolkit::FLASHWINFO* info) {
    return ::FlashWindowEx(reinterpret_cast<PFLASHWINFO>(info));
}

toolkit::DWORD Win32System::GetPrivateProfileStringA(const char* section, const char* key,
                                                     const char* defaultValue, char* buffer,
                                                     toolkit::DWORD size, const char* fileName) {
    // Nulls go through untouched and keep their meaning for the system: a null key asks for the
    // names of all keys in the section, a null section for the names of all sections.
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

toolkit::BOOL Win32System::WritePrivateProfileStringA(const char* section, const char* key,
                                                      const char* value, const char* fileName) {
    agentSettings().prepareWrite(fileName);
    return ::WritePrivateProfileStringA(section, key, value, fileName);
}

const AgentSettings& Win32System::agentSettings() {
    if (!m_agentSettings) {
        m_agentSettings = AgentSettings::forThisProcess();
    }
    return *m_agentSettings;
}

toolkit::LONG Win32System::RegOpenKeyExA(toolkit::HKEY root, const char* subKey,
                                         toolkit::DWORD options, toolkit::DWORD access,
                                         toolkit::HKEY* result) {
    HKEY key = nullptr;
    const LONG status = ::RegOpenKeyExA(systemKey(root), subKey, options, access, &key);
    if (status == ERROR_SUCCESS) {
        *result = reinterpret_cast<toolkit::HKEY>(key);
    }
    return status;
}

toolkit::LONG Win32System::RegQueryValueExA(toolkit::HKEY key, const char* valueName,
                                            toolkit::DWORD* reserved, toolkit::DWORD* type,
                                            unsigned char* data, toolkit::DWORD* size) {
    return ::RegQueryValueExA(systemKey(key), valueName, reinterpret_cast<LPDWORD>(reserved),
                              reinterpret_cast<LPDWORD>(type), data,
                              reinterpret_cast<LPDWORD>(size));
}

toolkit::LONG Win32System::RegCloseKey(toolkit::HKEY key) {
    return ::RegCloseKey(systemKey(key));
}

toolkit::BOOL Win32System::sndPlaySoundA(const char* path, toolkit::UINT flags) {
    return ::sndPlaySoundA(path, flags);
}

toolkit::BOOL Win32System::GetVersionExA(toolkit::OSVERSIONINFOA* info) {
    // Nothing here fills in the record's size field, so the caller must set it before the call.
    return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
}

toolkit::BOOL Win32System::GetComputerNameA(char* buffer, toolkit::DWORD* size) {
    // The toolkit's DWORD is an unsigned int and the system's an unsigned long: the same 32
    // bits, but distinct types, so the value travels through one of the system's own.
    DWORD length = *size;
    // The length goes in as the buffer's capacity and comes out as the name's length without its
    // terminator: for the name PC01 in a 16-byte buffer, 16 goes in and 4 comes back.
    const BOOL result = ::GetComputerNameA(buffer, &length);
    *size = length;
    return result;
}

toolkit::HANDLE Win32System::GetCurrentProcess() {
    return toolkitHandle(::GetCurrentProcess());
}

toolkit::BOOL Win32System::OpenProcessToken(toolkit::HANDLE process, toolkit::DWORD access,
                                            toolkit::HANDLE* token) {
    // Starting from null means that a failed call leaves null in *token and not an undefined
    // value; *token is written either way, so the pointer must be valid.
    HANDLE opened = nullptr;
    const BOOL result = ::OpenProcessToken(systemHandle(process), access, &opened);
    *token = toolkitHandle(opened);
    return result;
}

toolkit::BOOL Win32System::LookupPrivilegeValueA(const char* systemName, const char* name,
                                                 toolkit::LUID* luid) {
    return ::LookupPrivilegeValueA(systemName, name, reinterpret_cast<LUID*>(luid));
}

toolkit::BOOL Win32System::AdjustTokenPrivileges(toolkit::HANDLE token, toolkit::BOOL disableAll,
                                                 toolkit::TOKEN_PRIVILEGES2* newState,
                                                 toolkit::DWORD bufferLength,
                                                 toolkit::TOKEN_PRIVILEGES2* previousState,
                                                 toolkit::DWORD* returnLength) {
    // The length is optional: a null pointer is passed on as null and nothing is written back.
    // Otherwise the local starts with the caller's value, so a call that does not set it hands the
    // same number back.
    DWORD needed = returnLength ? *returnLength : 0;
    const BOOL result = ::AdjustTokenPrivileges(
        systemHandle(token), disableAll, reinterpret_cast<TOKEN_PRIVILEGES*>(newState),
        bufferLength, reinterpret_cast<TOKEN_PRIVILEGES*>(previousState),
        returnLength ? &needed : nullptr);
    if (returnLength) {
        *returnLength = needed;
    }
    // Nonzero does not prove that the privileges were enabled: when the token lacks one of them,
    // the system still reports success and says so only through GetLastError.
    return result;
}

toolkit::BOOL Win32System::ExitWindowsEx(toolkit::UINT flags, toolkit::DWORD reason) {
    // Nonzero means that the shutdown has been started, not that it is complete; the call returns
    // while the program is still running.
    return ::ExitWindowsEx(flags, reason);
}

void Win32System::OutputDebugStringA(const char* text) {
    ::OutputDebugStringA(text);
}

void Win32System::GetLocalTime(toolkit::SYSTEMTIME* time) {
    ::GetLocalTime(reinterpret_cast<LPSYSTEMTIME>(time));
}

} // namespace platform::win32
