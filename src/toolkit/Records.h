#pragma once

// The records that the client hands to the system, laid out byte for byte as the system's ANSI
// entry points take them on the client's home platform. Every platform receives exactly these
// bytes, so a test can read what was handed over and the Win32 build can pass them on unchanged.

#include "Types.h"

#include <cstddef>
#include <cstdint>

namespace toolkit {

inline constexpr UINT NIM_ADD = 0;
inline constexpr UINT NIM_MODIFY = 1;
inline constexpr UINT NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 1;
inline constexpr UINT NIF_ICON = 2;
inline constexpr UINT NIF_TIP = 4;
inline constexpr UINT NIF_INFO = 0x10;
// The balloon's icon; NIIF_NOSOUND keeps the system's sound out of it, the client has its own.
inline constexpr DWORD NIIF_NONE = 0;
inline constexpr DWORD NIIF_INFO = 1;
inline constexpr DWORD NIIF_NOSOUND = 0x10;
// What the shell reports of a balloon, in place of the mouse message of the tray callback.
inline constexpr UINT NIN_BALLOONSHOW = 0x0402;
inline constexpr UINT NIN_BALLOONHIDE = 0x0403;
inline constexpr UINT NIN_BALLOONTIMEOUT = 0x0404;
inline constexpr UINT NIN_BALLOONUSERCLICK = 0x0405;

// The tray icon record in its first and smallest ANSI form.
struct NOTIFYICONDATAA_V1 {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};
static_assert(sizeof(NOTIFYICONDATAA_V1) == 88);
static_assert(offsetof(NOTIFYICONDATAA_V1, hIcon) == 20);
static_assert(offsetof(NOTIFYICONDATAA_V1, szTip) == 24);

// The tray icon record in the later ANSI form that carries a balloon (NOTIFYICONDATAA_V2_SIZE):
// used for a balloon's NIM_MODIFY alone. uTimeout shares its place with uVersion, which the
// client never sets.
struct NOTIFYICONDATAA_V2 {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    char szInfo[256];
    UINT uTimeout;
    char szInfoTitle[64];
    DWORD dwInfoFlags;
};
static_assert(sizeof(NOTIFYICONDATAA_V2) == 488);
static_assert(offsetof(NOTIFYICONDATAA_V2, szInfo) == 160);
static_assert(offsetof(NOTIFYICONDATAA_V2, szInfoTitle) == 420);

// A window's request for the user's attention (its taskbar button flashing).
inline constexpr DWORD FLASHW_STOP = 0;
inline constexpr DWORD FLASHW_CAPTION = 1;
inline constexpr DWORD FLASHW_TRAY = 2;
inline constexpr DWORD FLASHW_ALL = 3;
inline constexpr DWORD FLASHW_TIMER = 4;
inline constexpr DWORD FLASHW_TIMERNOFG = 0xC;
struct FLASHWINFO {
    UINT cbSize;
    HWND hwnd;
    DWORD dwFlags;
    UINT uCount;
    DWORD dwTimeout;
};
static_assert(sizeof(FLASHWINFO) == 20);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

struct LUID {
    DWORD LowPart;
    LONG HighPart;
};
static_assert(sizeof(LUID) == 8);

// LUID_AND_ATTRIBUTES is packed to 4 bytes by the system's headers, so an entry is 12 bytes.
#pragma pack(push, 4)
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
};
// The privilege record keeps room for two entries, although only the first is ever used.
struct TOKEN_PRIVILEGES2 {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[2];
};
#pragma pack(pop)
static_assert(sizeof(LUID_AND_ATTRIBUTES) == 12);
static_assert(sizeof(TOKEN_PRIVILEGES2) == 28);

inline constexpr DWORD SE_PRIVILEGE_ENABLED = 2;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x20;
inline constexpr DWORD TOKEN_QUERY = 0x8;

inline constexpr UINT EWX_LOGOFF = 0;
inline constexpr UINT EWX_SHUTDOWN = 1;
inline constexpr UINT EWX_REBOOT = 2;
inline constexpr UINT EWX_FORCE = 4;
inline constexpr UINT EWX_POWEROFF = 8;
inline constexpr UINT EWX_FORCEIFHUNG = 16;

inline constexpr UINT SND_ASYNC = 1;
inline constexpr UINT SND_NODEFAULT = 2;

// The registry: the two roots the client reads, the access it asks for, the types of value it
// knows and the results of the calls. KEY_WOW64_64KEY asks for the 64-bit view of the registry
// from a 32-bit program on 64-bit Windows (without it such a program sees the 32-bit view of
// parts of HKEY_LOCAL_MACHINE\Software); 32-bit Windows ignores it.
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WOW64_64KEY = 0x0100;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;

} // namespace toolkit
