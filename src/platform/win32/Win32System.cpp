#include "Win32System.h"

#include "ProcedureBridge.h"
#include "WideText.h"

#include <commctrl.h>
#include <mmsystem.h>
#include <shellapi.h>

namespace win32 {

namespace {

HANDLE systemHandle(tk::HANDLE handle) {
    return reinterpret_cast<HANDLE>(handle);
}

tk::HANDLE toolkitHandle(HANDLE handle) {
    return reinterpret_cast<tk::HANDLE>(handle);
}

} // namespace

std::string Win32System::toAnsi(std::string_view utf8) {
    return toCodePage(toWide(utf8), CP_ACP);
}

std::string Win32System::fromAnsi(std::string_view ansi) {
    return fromWide(fromCodePage(ansi, CP_ACP));
}

void Win32System::InitCommonControls() {
    ::InitCommonControls();
}

tk::BOOL Win32System::SetWindowPos(tk::HWND hWnd, tk::HWND insertAfter, int x, int y, int cx,
                                   int cy, tk::UINT flags) {
    // HWND_TOPMOST and the other special values are small negative numbers, the same 32 bits
    // in either form.
    return ::SetWindowPos(systemWindow(hWnd), systemWindow(insertAfter), x, y, cx, cy, flags);
}

tk::LONG_PTR Win32System::GetWindowLongA(tk::HWND hWnd, int index) {
    const LONG value = ::GetWindowLongA(systemWindow(hWnd), index);
    return index == GWL_WNDPROC ? ProcedureBridge::toClient(value) : value;
}

tk::LONG_PTR Win32System::SetWindowLongA(tk::HWND hWnd, int index, tk::LONG_PTR value) {
    if (index != GWL_WNDPROC) {
        return ::SetWindowLongA(systemWindow(hWnd), index, static_cast<LONG>(value));
    }
    const LONG previous = ::SetWindowLongA(systemWindow(hWnd), index,
                                           static_cast<LONG>(ProcedureBridge::toSystem(value)));
    return ProcedureBridge::toClient(previous);
}

tk::LRESULT Win32System::CallWindowProcA(tk::LONG_PTR proc, tk::HWND hWnd, tk::UINT msg,
                                         tk::WPARAM wParam, tk::LPARAM lParam) {
    return ::CallWindowProcA(ProcedureBridge::callable(proc), systemWindow(hWnd), msg, wParam,
                             lParam);
}

tk::BOOL Win32System::SetForegroundWindow(tk::HWND hWnd) {
    return ::SetForegroundWindow(systemWindow(hWnd));
}

tk::UINT Win32System::RegisterWindowMessageA(const char* name) {
    return ::RegisterWindowMessageA(name);
}

tk::BOOL Win32System::Shell_NotifyIconA(tk::DWORD message, tk::NOTIFYICONDATAA_V1* data) {
    return ::Shell_NotifyIconA(message, reinterpret_cast<NOTIFYICONDATAA*>(data));
}

tk::DWORD Win32System::GetPrivateProfileStringA(const char* section, const char* key,
                                                const char* defaultValue, char* buffer,
                                                tk::DWORD size, const char* fileName) {
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

tk::BOOL Win32System::WritePrivateProfileStringA(const char* section, const char* key,
                                                 const char* value, const char* fileName) {
    return ::WritePrivateProfileStringA(section, key, value, fileName);
}

tk::BOOL Win32System::sndPlaySoundA(const char* path, tk::UINT flags) {
    return ::sndPlaySoundA(path, flags);
}

tk::BOOL Win32System::GetVersionExA(tk::OSVERSIONINFOA* info) {
    return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
}

tk::BOOL Win32System::GetComputerNameA(char* buffer, tk::DWORD* size) {
    // The toolkit's DWORD is an unsigned int and the system's an unsigned long: the same 32
    // bits, but distinct types, so the value travels through one of the system's own.
    DWORD length = *size;
    const BOOL result = ::GetComputerNameA(buffer, &length);
    *size = length;
    return result;
}

tk::HANDLE Win32System::GetCurrentProcess() {
    return toolkitHandle(::GetCurrentProcess());
}

tk::BOOL Win32System::OpenProcessToken(tk::HANDLE process, tk::DWORD access, tk::HANDLE* token) {
    HANDLE opened = nullptr;
    const BOOL result = ::OpenProcessToken(systemHandle(process), access, &opened);
    *token = toolkitHandle(opened);
    return result;
}

tk::BOOL Win32System::LookupPrivilegeValueA(const char* systemName, const char* name,
                                            tk::LUID* luid) {
    return ::LookupPrivilegeValueA(systemName, name, reinterpret_cast<LUID*>(luid));
}

tk::BOOL Win32System::AdjustTokenPrivileges(tk::HANDLE token, tk::BOOL disableAll,
                                            tk::TOKEN_PRIVILEGES2* newState, tk::DWORD bufferLength,
                                            tk::TOKEN_PRIVILEGES2* previousState,
                                            tk::DWORD* returnLength) {
    DWORD needed = returnLength ? *returnLength : 0;
    const BOOL result = ::AdjustTokenPrivileges(
        systemHandle(token), disableAll, reinterpret_cast<TOKEN_PRIVILEGES*>(newState),
        bufferLength, reinterpret_cast<TOKEN_PRIVILEGES*>(previousState),
        returnLength ? &needed : nullptr);
    if (returnLength) {
        *returnLength = needed;
    }
    return result;
}

tk::BOOL Win32System::ExitWindowsEx(tk::UINT flags, tk::DWORD reason) {
    return ::ExitWindowsEx(flags, reason);
}

} // namespace win32
