#pragma once

#include "WinApi.h"

namespace platform::win32 {

// The named system calls, each one the real call of user32, shell32, kernel32, advapi32, winmm
// or comctl32. The toolkit's records have the system's layout on 32-bit Windows (RecordLayout.cpp
// checks it), so they are handed over as they are.
class Win32System final : public toolkit::System {
public:
    // The platform whose support log names the tray that took an icon.
    explicit Win32System(toolkit::Platform& platform) : m_platform(platform) {}

    std::string toAnsi(std::string_view utf8) override;
    std::string fromAnsi(std::string_view ansi) override;
    void InitCommonControls() override;
    toolkit::BOOL SetWindowPos(toolkit::HWND hWnd, toolkit::HWND insertAfter, int x, int y, int cx,
                               int cy, toolkit::UINT flags) override;
    toolkit::LONG_PTR GetWindowLongA(toolkit::HWND hWnd, int index) override;
    toolkit::LONG_PTR SetWindowLongA(toolkit::HWND hWnd, int index,
                                     toolkit::LONG_PTR value) override;
    toolkit::LRESULT CallWindowProcA(toolkit::LONG_PTR proc, toolkit::HWND hWnd, toolkit::UINT msg,
                                     toolkit::WPARAM wParam, toolkit::LPARAM lParam) override;
    toolkit::BOOL SetForegroundWindow(toolkit::HWND hWnd) override;
    toolkit::UINT RegisterWindowMessageA(const char* name) override;
    toolkit::BOOL Shell_NotifyIconA(toolkit::DWORD message,
                                    toolkit::NOTIFYICONDATAA_V1* data) override;
    toolkit::LRESULT SendMessageTimeoutA(toolkit::HWND hWnd, toolkit::UINT msg,
                                         toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                                         toolkit::UINT flags, toolkit::UINT timeoutMs,
                                         toolkit::DWORD_PTR* result) override;
    toolkit::BOOL FlashWindowEx(toolkit::FLASHWINFO* info) override;
    toolkit::BOOL Shell_NotifyIconA(toolkit::DWORD message,
                                    toolkit::NOTIFYICONDATAA_V2* data) override;
    toolkit::DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                            const char* defaultValue, char* buffer,
                                            toolkit::DWORD size, const char* fileName) override;
    toolkit::BOOL WritePrivateProfileStringA(const char* section, const char* key,
                                             const char* value, const char* fileName) override;
    toolkit::BOOL sndPlaySoundA(const char* path, toolkit::UINT flags) override;
    toolkit::BOOL GetVersionExA(toolkit::OSVERSIONINFOA* info) override;
    toolkit::BOOL GetComputerNameA(char* buffer, toolkit::DWORD* size) override;
    toolkit::HANDLE GetCurrentProcess() override;
    toolkit::BOOL OpenProcessToken(toolkit::HANDLE process, toolkit::DWORD access,
                                   toolkit::HANDLE* token) override;
    toolkit::BOOL LookupPrivilegeValueA(const char* systemName, const char* name,
                                        toolkit::LUID* luid) override;
    toolkit::BOOL AdjustTokenPrivileges(toolkit::HANDLE token, toolkit::BOOL disableAll,
                                        toolkit::TOKEN_PRIVILEGES2* newState,
                                        toolkit::DWORD bufferLength,
                                        toolkit::TOKEN_PRIVILEGES2* previousState,
                                        toolkit::DWORD* returnLength) override;
    toolkit::BOOL ExitWindowsEx(toolkit::UINT flags, toolkit::DWORD reason) override;
    void OutputDebugStringA(const char* text) override;
    void GetLocalTime(toolkit::SYSTEMTIME* time) override;

private:
    toolkit::Platform& m_platform;
};

} // namespace platform::win32
