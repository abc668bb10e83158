#pragma once

#include "WinApi.h"

namespace win32 {

// The named system calls, each one the real call of user32, shell32, kernel32, advapi32, winmm
// or comctl32. The toolkit's records have the system's layout on 32-bit Windows (RecordLayout.cpp
// checks it), so they are handed over as they are.
class Win32System final : public tk::System {
public:
    std::string toAnsi(std::string_view utf8) override;
    std::string fromAnsi(std::string_view ansi) override;
    void InitCommonControls() override;
    tk::BOOL SetWindowPos(tk::HWND hWnd, tk::HWND insertAfter, int x, int y, int cx, int cy,
                          tk::UINT flags) override;
    tk::LONG_PTR GetWindowLongA(tk::HWND hWnd, int index) override;
    tk::LONG_PTR SetWindowLongA(tk::HWND hWnd, int index, tk::LONG_PTR value) override;
    tk::LRESULT CallWindowProcA(tk::LONG_PTR proc, tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam,
                                tk::LPARAM lParam) override;
    tk::BOOL SetForegroundWindow(tk::HWND hWnd) override;
    tk::UINT RegisterWindowMessageA(const char* name) override;
    tk::BOOL Shell_NotifyIconA(tk::DWORD message, tk::NOTIFYICONDATAA_V1* data) override;
    tk::DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, tk::DWORD size,
                                       const char* fileName) override;
    tk::BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                        const char* fileName) override;
    tk::BOOL sndPlaySoundA(const char* path, tk::UINT flags) override;
    tk::BOOL GetVersionExA(tk::OSVERSIONINFOA* info) override;
    tk::BOOL GetComputerNameA(char* buffer, tk::DWORD* size) override;
    tk::HANDLE GetCurrentProcess() override;
    tk::BOOL OpenProcessToken(tk::HANDLE process, tk::DWORD access, tk::HANDLE* token) override;
    tk::BOOL LookupPrivilegeValueA(const char* systemName, const char* name,
                                   tk::LUID* luid) override;
    tk::BOOL AdjustTokenPrivileges(tk::HANDLE token, tk::BOOL disableAll,
                                   tk::TOKEN_PRIVILEGES2* newState, tk::DWORD bufferLength,
                                   tk::TOKEN_PRIVILEGES2* previousState,
                                   tk::DWORD* returnLength) override;
    tk::BOOL ExitWindowsEx(tk::UINT flags, tk::DWORD reason) override;
};

} // namespace win32
