#pragma once

// The named system calls on Linux. Window calls act on the platform's GTK windows, the tray
// calls on its notification area, the profile functions on the toolkit's own INI reader and
// writer (with a per-user copy for a folder the user cannot write: ProfilePlace.h),
// sndPlaySoundA on GStreamer, and ExitWindowsEx on the login manager. The security
// calls have nothing to adjust here (the login manager's policy decides about a shutdown) and
// succeed without touching anything.

#include "toolkit/System.h"

#include <map>
#include <string>

namespace orvanekf::gtk {

class GtkPlatform;

class GtkSystem final : public tk::System {
public:
    explicit GtkSystem(GtkPlatform& platform) : m_platform(platform) {}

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

    // What GetComputerNameA reports for a host name: its first label, in capitals, cut to the
    // fifteen characters of a Windows computer name.
    static std::string computerNameFor(const std::string& hostName);
    // The version numbers of a kernel release text ("6.1.0-18-amd64" gives 6, 1, 0).
    static void versionFromRelease(const std::string& release, tk::OSVERSIONINFOA& info);

private:
    GtkPlatform& m_platform;
    std::map<std::string, tk::UINT> m_registeredMessages;
};

} // namespace orvanekf::gtk
