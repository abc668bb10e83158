/*
 * Puts a simulated platform behind the toolkit::System interface, so client code written against
 * that interface runs without the real system calls. The overrides keep the shapes of their
 * Windows namesakes, with output pointers, in-out sizes and differing success codes, and callers
 * handle results as they would there. The object holds no state but a reference to its
 * SimPlatform. Strings in the A-suffixed calls are char text in the ANSI form, which toAnsi and
 * fromAnsi convert from and to UTF-8.
 */
#pragma once

#include "toolkit/NoticeKind.h"
#include "toolkit/System.h"

#include <optional>

namespace platform::sim {

// A forward declaration is enough here because only a reference is kept; code that uses the
// platform's members needs its full header.
class SimPlatform;

// The named system calls of the simulated platform: each one is logged with its arguments, and
// behaves as the real system's does where the client can tell.
class SimSystem final : public toolkit::System {
public:
    // Keeps a reference and takes no ownership, so the platform has to outlive this object.
    explicit SimSystem(SimPlatform& platform) : m_platform(platform) {}

    std::string toAnsi(std::string_view utf8) override;
    std::string fromAnsi(std::string_view ansi) override;
    void InitCommonControls() override;
    toolkit::BOOL SetWindowPos(toolkit::HWND hWnd, toolkit::HWND insertAfter, int x, int y, int cx,
                               int cy, toolkit::UINT flags) override;
    toolkit::LONG_PTR GetWindowLongA(toolkit::HWND hWnd, int index) override;
    // The value is a LONG_PTR, the type CallWindowProcA takes as its procedure, so a window
    // procedure kept from here can be passed on without a cast.
    toolkit::LONG_PTR SetWindowLongA(toolkit::HWND hWnd, int index,
                                     toolkit::LONG_PTR value) override;
    toolkit::LRESULT CallWindowProcA(toolkit::LONG_PTR proc, toolkit::HWND hWnd, toolkit::UINT msg,
                                     toolkit::WPARAM wParam, toolkit::LPARAM lParam) override;
    toolkit::BOOL SetForegroundWindow(toolkit::HWND hWnd) override;
    toolkit::UINT RegisterWindowMessageA(const char* name) override;
    // Overloaded with the V2 form below on the data type alone: a bare nullptr for data would be
    // ambiguous, so the pointer's type has to pick the version.
    toolkit::BOOL Shell_NotifyIconA(toolkit::DWORD message,
                                    toolkit::NOTIFYICONDATAA_V1* data) override;
    // The message's own answer goes to result; the return value tells whether the call itself got
    // through.
    toolkit::LRESULT SendMessageTimeoutA(toolkit::HWND hWnd, toolkit::UINT msg,
                                         toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                                         toolkit::UINT flags, toolkit::UINT timeoutMs,
                                         toolkit::DWORD_PTR* result) override;
    toolkit::BOOL FlashWindowEx(toolkit::FLASHWINFO* info) override;
    toolkit::BOOL Shell_NotifyIconA(toolkit::DWORD message,
                                    toolkit::NOTIFYICONDATAA_V2* data) override;
    // The balloon call, for a notice of this kind where the client names one.
    toolkit::BOOL balloon(toolkit::DWORD message, toolkit::NOTIFYICONDATAA_V2* data,
                          std::optional<toolkit::NoticeKind> kind);
    toolkit::DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                            const char* defaultValue, char* buffer,
                                            toolkit::DWORD size, const char* fileName) override;
    toolkit::BOOL WritePrivateProfileStringA(const char* section, const char* key,
                                             const char* value, const char* fileName) override;
    // The registry calls return an error code, where 0 is success, unlike the BOOL calls around
    // them, where 0 is failure.
    toolkit::LONG RegOpenKeyExA(toolkit::HKEY root, const char* subKey, toolkit::DWORD options,
                                toolkit::DWORD access, toolkit::HKEY* result) override;
    toolkit::LONG RegQueryValueExA(toolkit::HKEY key, const char* valueName,
                                   toolkit::DWORD* reserved, toolkit::DWORD* type,
                                   unsigned char* data, toolkit::DWORD* size) override;
    toolkit::LONG RegCloseKey(toolkit::HKEY key) override;
    toolkit::BOOL sndPlaySoundA(const char* path, toolkit::UINT flags) override;
    toolkit::BOOL GetVersionExA(toolkit::OSVERSIONINFOA* info) override;
    // On entry size holds the buffer's capacity, on return the length of the name.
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
    SimPlatform& m_platform;
};

} // namespace platform::sim
