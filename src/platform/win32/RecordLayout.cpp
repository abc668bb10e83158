// The toolkit's records are handed to the system as they are, so on 32-bit Windows each must
// have the layout of the system's own record, field by field; and the numbers that the toolkit
// spells out for the client must be the system's.

#include "toolkit/Records.h"
#include "toolkit/Types.h"

namespace {

// The toolkit's numbers, taken before the system's headers turn their names into macros.
struct ToolkitNumbers {
    tk::UINT nimAdd = tk::NIM_ADD, nimModify = tk::NIM_MODIFY, nimDelete = tk::NIM_DELETE;
    tk::UINT nifMessage = tk::NIF_MESSAGE, nifIcon = tk::NIF_ICON, nifTip = tk::NIF_TIP;
    tk::UINT ewxLogoff = tk::EWX_LOGOFF, ewxShutdown = tk::EWX_SHUTDOWN, ewxReboot = tk::EWX_REBOOT,
             ewxForce = tk::EWX_FORCE, ewxPoweroff = tk::EWX_POWEROFF,
             ewxForceIfHung = tk::EWX_FORCEIFHUNG;
    tk::DWORD privilegeEnabled = tk::SE_PRIVILEGE_ENABLED,
              tokenAdjustPrivileges = tk::TOKEN_ADJUST_PRIVILEGES, tokenQuery = tk::TOKEN_QUERY;
    tk::DWORD platformNt = tk::VER_PLATFORM_WIN32_NT;
    tk::UINT sndAsync = tk::SND_ASYNC, sndNoDefault = tk::SND_NODEFAULT;
    int gwlWndProc = tk::GWL_WNDPROC;
    tk::UINT swpNoSize = tk::SWP_NOSIZE, swpNoMove = tk::SWP_NOMOVE;
    tk::UINT wmSize = tk::WM_SIZE, wmClose = tk::WM_CLOSE,
             wmQueryEndSession = tk::WM_QUERYENDSESSION, wmEndSession = tk::WM_ENDSESSION,
             wmCommand = tk::WM_COMMAND, wmTimer = tk::WM_TIMER,
             wmInitMenuPopup = tk::WM_INITMENUPOPUP, wmMouseMove = tk::WM_MOUSEMOVE,
             wmLButtonDblClk = tk::WM_LBUTTONDBLCLK, wmRButtonDown = tk::WM_RBUTTONDOWN,
             wmRButtonUp = tk::WM_RBUTTONUP;
    tk::WPARAM sizeRestored = tk::SIZE_RESTORED, sizeMinimized = tk::SIZE_MINIMIZED;
};
constexpr ToolkitNumbers kToolkit;

} // namespace

#include "WinApi.h"

#include <cstddef>
#include <mmsystem.h>
#include <shellapi.h>

namespace win32 {

namespace {

#define ORVANEKF_SAME_FIELD(Ours, Theirs, field)                                                   \
    static_assert(offsetof(tk::Ours, field) == offsetof(Theirs, field) &&                          \
                      sizeof(tk::Ours::field) == sizeof(Theirs::field),                            \
                  #Ours "::" #field " differs from the system's")

// The tray record is the first and smallest form of NOTIFYICONDATAA: the system's record up to
// the end of its 64-byte tip.
static_assert(sizeof(tk::NOTIFYICONDATAA_V1) == NOTIFYICONDATAA_V1_SIZE);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, cbSize);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, hWnd);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uID);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uFlags);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uCallbackMessage);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, hIcon);
static_assert(offsetof(tk::NOTIFYICONDATAA_V1, szTip) == offsetof(NOTIFYICONDATAA, szTip));
static_assert(sizeof(tk::NOTIFYICONDATAA_V1::szTip) == 64);

static_assert(sizeof(tk::OSVERSIONINFOA) == sizeof(OSVERSIONINFOA));
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwOSVersionInfoSize);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwMajorVersion);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwMinorVersion);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwBuildNumber);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwPlatformId);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, szCSDVersion);

static_assert(sizeof(tk::LUID) == sizeof(LUID));
ORVANEKF_SAME_FIELD(LUID, LUID, LowPart);
ORVANEKF_SAME_FIELD(LUID, LUID, HighPart);

static_assert(sizeof(tk::LUID_AND_ATTRIBUTES) == sizeof(LUID_AND_ATTRIBUTES));
ORVANEKF_SAME_FIELD(LUID_AND_ATTRIBUTES, LUID_AND_ATTRIBUTES, Luid);
ORVANEKF_SAME_FIELD(LUID_AND_ATTRIBUTES, LUID_AND_ATTRIBUTES, Attributes);

// The system declares TOKEN_PRIVILEGES with room for one entry; ours has room for two, laid
// out as the system reads a record whose PrivilegeCount says two.
static_assert(offsetof(tk::TOKEN_PRIVILEGES2, PrivilegeCount) ==
              offsetof(TOKEN_PRIVILEGES, PrivilegeCount));
static_assert(offsetof(tk::TOKEN_PRIVILEGES2, Privileges) ==
              offsetof(TOKEN_PRIVILEGES, Privileges));
static_assert(sizeof(tk::TOKEN_PRIVILEGES2) ==
              offsetof(TOKEN_PRIVILEGES, Privileges) + 2 * sizeof(LUID_AND_ATTRIBUTES));

// The numbers that the toolkit spells out for the client are the system's.
static_assert(kToolkit.nimAdd == NIM_ADD && kToolkit.nimModify == NIM_MODIFY &&
              kToolkit.nimDelete == NIM_DELETE);
static_assert(kToolkit.nifMessage == NIF_MESSAGE && kToolkit.nifIcon == NIF_ICON &&
              kToolkit.nifTip == NIF_TIP);
static_assert(kToolkit.ewxLogoff == EWX_LOGOFF && kToolkit.ewxShutdown == EWX_SHUTDOWN &&
              kToolkit.ewxReboot == EWX_REBOOT && kToolkit.ewxForce == EWX_FORCE &&
              kToolkit.ewxPoweroff == EWX_POWEROFF && kToolkit.ewxForceIfHung == EWX_FORCEIFHUNG);
static_assert(kToolkit.privilegeEnabled == SE_PRIVILEGE_ENABLED &&
              kToolkit.tokenAdjustPrivileges == TOKEN_ADJUST_PRIVILEGES &&
              kToolkit.tokenQuery == TOKEN_QUERY);
static_assert(kToolkit.platformNt == VER_PLATFORM_WIN32_NT);
static_assert(kToolkit.sndAsync == SND_ASYNC && kToolkit.sndNoDefault == SND_NODEFAULT);
static_assert(kToolkit.gwlWndProc == GWL_WNDPROC && kToolkit.swpNoSize == SWP_NOSIZE &&
              kToolkit.swpNoMove == SWP_NOMOVE);
static_assert(kToolkit.wmSize == WM_SIZE && kToolkit.wmClose == WM_CLOSE &&
              kToolkit.wmQueryEndSession == WM_QUERYENDSESSION &&
              kToolkit.wmEndSession == WM_ENDSESSION && kToolkit.wmCommand == WM_COMMAND &&
              kToolkit.wmTimer == WM_TIMER && kToolkit.wmInitMenuPopup == WM_INITMENUPOPUP &&
              kToolkit.wmMouseMove == WM_MOUSEMOVE &&
              kToolkit.wmLButtonDblClk == WM_LBUTTONDBLCLK &&
              kToolkit.wmRButtonDown == WM_RBUTTONDOWN && kToolkit.wmRButtonUp == WM_RBUTTONUP);
static_assert(kToolkit.sizeRestored == SIZE_RESTORED && kToolkit.sizeMinimized == SIZE_MINIMIZED);

#undef ORVANEKF_SAME_FIELD

} // namespace

} // namespace win32
