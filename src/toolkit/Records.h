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

} // namespace toolkit
