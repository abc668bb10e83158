#pragma once

// The named system calls of the client, as one interface that every platform implements.
//
// Contract:
// - Called on the user-interface thread only, never re-entered from another thread.
// - Texts are handed over in the platform's ANSI code page, converted by the caller with
//   toAnsi() at the call and back with fromAnsi() afterwards, as the ANSI entry points expect.
// - Paths are in the client's home-platform form: the folder, "\" and the file name. A platform
//   whose separator differs translates "\" at the call.
// - Records are the byte-exact ones of Records.h; the caller owns them for the call's duration.
// - Results follow the system's conventions (non-zero BOOL for success); the client examines
//   almost none of them. A call throws toolkit::Error only when the platform cannot make it at all
//   (its library is missing, say), as a call into a missing system library fails.

#include "Records.h"
#include "Types.h"

#include <string>
#include <string_view>

namespace toolkit {

class System {
public:
    virtual ~System() = default;

    // Text between the client's UTF-8 and the platform's ANSI code page. A character that the
    // code page lacks becomes "?", as the system's own conversion does it.
    virtual std::string toAnsi(std::string_view utf8) = 0;
    virtual std::string fromAnsi(std::string_view ansi) = 0;

    virtual void InitCommonControls() = 0;
    virtual BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy,
                              UINT flags) = 0;
    virtual LONG_PTR GetWindowLongA(HWND hWnd, int index) = 0;
    virtual LONG_PTR SetWindowLongA(HWND hWnd, int index, LONG_PTR value) = 0;
    virtual LRESULT CallWindowProcA(LONG_PTR proc, HWND hWnd, UINT msg, WPARAM wParam,
                                    LPARAM lParam) = 0;
    virtual BOOL SetForegroundWindow(HWND hWnd) = 0;
    virtual UINT RegisterWindowMessageA(const char* name) = 0;
    // Waits for each receiver at most timeoutMs; with HWND_BROADCAST it reaches every top-level
    // window, hidden ones and those of another running copy of the client included. Non-zero
    // when the message was delivered (to every receiver for a broadcast) in time.
    virtual LRESULT SendMessageTimeoutA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                        UINT flags, UINT timeoutMs, DWORD_PTR* result) = 0;
    // Asks for the user's attention to a window (FLASHW_TIMERNOFG), or ends it (FLASHW_STOP).
    virtual BOOL FlashWindowEx(FLASHWINFO* info) = 0;

    // FALSE when no notification area can show the icon (NIM_ADD) or the icon is not there.
    virtual BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA_V1* data) = 0;
    // A balloon beside the icon: NIM_MODIFY with NIF_INFO; an empty szInfo withdraws it.
    virtual BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA_V2* data) = 0;

    virtual DWORD GetPrivateProfileStringA(const char* section, const char* key,
                                           const char* defaultValue, char* buffer, DWORD size,
                                           const char* fileName) = 0;
    virtual BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                            const char* fileName) = 0;

    // The registry, read only: a key opened under a root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER)
    // with RegOpenKeyExA, its values read with RegQueryValueExA, the key closed with RegCloseKey.
    // Each returns ERROR_SUCCESS or the system's error: ERROR_FILE_NOT_FOUND for a key or value
    // that is not there (a platform without a registry has no key at all), ERROR_MORE_DATA when
    // the value is larger than *size, which then says how large it is. A null `data` asks for
    // the type and the size alone. A string value's data are bytes of the ANSI code page, with
    // its NUL when the value was stored with one.
    virtual LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, DWORD access,
                               HKEY* result) = 0;
    virtual LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type,
                                  unsigned char* data, DWORD* size) = 0;
    virtual LONG RegCloseKey(HKEY key) = 0;

    virtual BOOL sndPlaySoundA(const char* path, UINT flags) = 0;

    virtual BOOL GetVersionExA(OSVERSIONINFOA* info) = 0;
    virtual BOOL GetComputerNameA(char* buffer, DWORD* size) = 0;
    virtual HANDLE GetCurrentProcess() = 0;
    virtual BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) = 0;
    virtual BOOL LookupPrivilegeValueA(const char* systemName, const char* name, LUID* luid) = 0;
    virtual BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES2* newState,
                                       DWORD bufferLength, TOKEN_PRIVILEGES2* previousState,
                                       DWORD* returnLength) = 0;
    virtual BOOL ExitWindowsEx(UINT flags, DWORD reason) = 0;

    // A line for whoever looks after the client: the debugger's output on Windows, standard
    // error elsewhere.
    virtual void OutputDebugStringA(const char* text) = 0;
    virtual void GetLocalTime(SYSTEMTIME* time) = 0;
};

} // namespace toolkit
