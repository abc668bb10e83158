#pragma once

#include "AgentSettings.h"
#include "WinApi.h"

#include <optional>

namespace platform::win32 {

// The named system calls, each one the real call of user32, shell32, kernel32, advapi32, winmm
// or comctl32. The toolkit's records have the system's layout on 32-bit Windows (RecordLayout.cpp
// checks it), so they are handed over as they are. A write of the profile functions to the agent's
// own settings file makes that file first where it is not there yet (AgentSettings.h); the
// registry is read in its 64-bit view where the client asks for it (KEY_WOW64_64KEY).
class Win32System final : public toolkit::System {
public:
    // Where the settings files are for this executable and its agent, found at the first ask.
    const AgentSettings& agentSettings();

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
    toolkit::LONG RegOpenKeyExA(toolkit::HKEY root, const char* subKey, toolkit::DWORD options,
                                toolkit::DWORD access, toolkit::HKEY* result) override;
    toolkit::LONG RegQueryValueExA(toolkit::HKEY key, const char* valueName,
                                   toolkit::DWORD* reserved, toolkit::DWORD* type,
                                   unsigned char* data, toolkit::DWORD* size) override;
    toolkit::LONG RegCloseKey(toolkit::HKEY key) override;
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
    std::optional<AgentSettings> m_agentSettings;
};

} // namespace platform::win32
