// The toolkit's records are handed to the system as they are, so on 32-bit Windows each must
// have the layout of the system's own record, field by field; and the numbers that the toolkit
// spells out for the client must be the system's.

#include "toolkit/Records.h"
#include "toolkit/Types.h"

namespace {

// The toolkit's numbers, taken before the system's headers turn their names into macros.
struct ToolkitNumbers {
    toolkit::UINT nimAdd = toolkit::NIM_ADD, nimModify = toolkit::NIM_MODIFY,
                  nimDelete = toolkit::NIM_DELETE;
    toolkit::UINT nifMessage = toolkit::NIF_MESSAGE, nifIcon = toolkit::NIF_ICON,
                  nifTip = toolkit::NIF_TIP;
    toolkit::UINT ewxLogoff = toolkit::EWX_LOGOFF, ewxShutdown = toolkit::EWX_SHUTDOWN,
                  ewxReboot = toolkit::EWX_REBOOT, ewxForce = toolkit::EWX_FORCE,
                  ewxPoweroff = toolkit::EWX_POWEROFF, ewxForceIfHung = toolkit::EWX_FORCEIFHUNG;
    toolkit::DWORD privilegeEnabled = toolkit::SE_PRIVILEGE_ENABLED,
                   tokenAdjustPrivileges = toolkit::TOKEN_ADJUST_PRIVILEGES,
                   tokenQuery = toolkit::TOKEN_QUERY;
    toolkit::DWORD platformNt = toolkit::VER_PLATFORM_WIN32_NT;
    toolkit::UINT sndAsync = toolkit::SND_ASYNC, sndNoDefault = toolkit::SND_NODEFAULT;
    int gwlWndProc = toolkit::GWL_WNDPROC;
    toolkit::UINT swpNoSize = toolkit::SWP_NOSIZE, swpNoMove = toolkit::SWP_NOMOVE;
    toolkit::UINT wmSize = toolkit::WM_SIZE, wmClose = toolkit::WM_CLOSE,
                  wmQueryEndSession = toolkit::WM_QUERYENDSESSION,
                  wmEndSession = toolkit::WM_ENDSESSION, wmCommand = toolkit::WM_COMMAND,
                  wmTimer = toolkit::WM_TIMER, wmInitMenuPopup = toolkit::WM_INITMENUPOPUP,
                  wmMouseMove = toolkit::WM_MOUSEMOVE, wmLButtonDblClk = toolkit::WM_LBUTTONDBLCLK,
                  wmRButtonDown = toolkit::WM_RBUTTONDOWN, wmRButtonUp = toolkit::WM_RBUTTONUP;
    toolkit::WPARAM sizeRestored = toolkit::SIZE_RESTORED, sizeMinimized = toolkit::SIZE_MINIMIZED;
    toolkit::UINT nifInfo = toolkit::NIF_INFO;
    toolkit::DWORD niifNone = toolkit::NIIF_NONE, niifInfo = toolkit::NIIF_INFO,
                   niifNoSound = toolkit::NIIF_NOSOUND;
    toolkit::UINT ninBalloonShow = toolkit::NIN_BALLOONSHOW,
                  ninBalloonHide = toolkit::NIN_BALLOONHIDE,
                  ninBalloonTimeout = toolkit::NIN_BALLOONTIMEOUT,
                  ninBalloonUserClick = toolkit::NIN_BALLOONUSERCLICK;
    toolkit::DWORD flashwStop = toolkit::FLASHW_STOP, flashwCaption = toolkit::FLASHW_CAPTION,
                   flashwTray = toolkit::FLASHW_TRAY, flashwAll = toolkit::FLASHW_ALL,
                   flashwTimer = toolkit::FLASHW_TIMER, flashwTimerNoFg = toolkit::FLASHW_TIMERNOFG;
    toolkit::UINT smtoAbortIfHung = toolkit::SMTO_ABORTIFHUNG;
};
constexpr ToolkitNumbers kToolkit;

} // namespace

#include "WinApi.h"

#include <cstddef>
#include <mmsystem.h>
#include <shellapi.h>

namespace platform::win32 {

namespace {

#define ORVANEKF_SAME_FIELD(Ours, Theirs, field)                                                   \
    static_assert(offsetof(toolkit::Ours, field) == offsetof(Theirs, field) &&                     \
                      sizeof(toolkit::Ours::field) == sizeof(Theirs::field),                       \
                  #Ours "::" #field " differs from the system's")

// The tray record is the first and smallest form of NOTIFYICONDATAA: the system's record up to
// the end of its 64-byte tip.
static_assert(sizeof(toolkit::NOTIFYICONDATAA_V1) == NOTIFYICONDATAA_V1_SIZE);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, cbSize);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, hWnd);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uID);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uFlags);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, uCallbackMessage);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V1, NOTIFYICONDATAA, hIcon);
static_assert(offsetof(toolkit::NOTIFYICONDATAA_V1, szTip) == offsetof(NOTIFYICONDATAA, szTip));
static_assert(sizeof(toolkit::NOTIFYICONDATAA_V1::szTip) == 64);

// The balloon's record is the second form of NOTIFYICONDATAA, up to the balloon's flags.
static_assert(sizeof(toolkit::NOTIFYICONDATAA_V2) == NOTIFYICONDATAA_V2_SIZE);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, cbSize);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, hWnd);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, uID);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, uFlags);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, uCallbackMessage);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, hIcon);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, szTip);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, dwState);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, dwStateMask);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, szInfo);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, uTimeout);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, szInfoTitle);
ORVANEKF_SAME_FIELD(NOTIFYICONDATAA_V2, NOTIFYICONDATAA, dwInfoFlags);

static_assert(sizeof(toolkit::FLASHWINFO) == sizeof(FLASHWINFO));
ORVANEKF_SAME_FIELD(FLASHWINFO, FLASHWINFO, cbSize);
ORVANEKF_SAME_FIELD(FLASHWINFO, FLASHWINFO, hwnd);
ORVANEKF_SAME_FIELD(FLASHWINFO, FLASHWINFO, dwFlags);
ORVANEKF_SAME_FIELD(FLASHWINFO, FLASHWINFO, uCount);
ORVANEKF_SAME_FIELD(FLASHWINFO, FLASHWINFO, dwTimeout);

static_assert(sizeof(toolkit::SYSTEMTIME) == sizeof(SYSTEMTIME));
ORVANEKF_SAME_FIELD(SYSTEMTIME, SYSTEMTIME, wYear);
ORVANEKF_SAME_FIELD(SYSTEMTIME, SYSTEMTIME, wHour);
ORVANEKF_SAME_FIELD(SYSTEMTIME, SYSTEMTIME, wMinute);
ORVANEKF_SAME_FIELD(SYSTEMTIME, SYSTEMTIME, wMilliseconds);

static_assert(sizeof(toolkit::OSVERSIONINFOA) == sizeof(OSVERSIONINFOA));
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwOSVersionInfoSize);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwMajorVersion);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwMinorVersion);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwBuildNumber);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, dwPlatformId);
ORVANEKF_SAME_FIELD(OSVERSIONINFOA, OSVERSIONINFOA, szCSDVersion);

static_assert(sizeof(toolkit::LUID) == sizeof(LUID));
ORVANEKF_SAME_FIELD(LUID, LUID, LowPart);
ORVANEKF_SAME_FIELD(LUID, LUID, HighPart);

static_assert(sizeof(toolkit::LUID_AND_ATTRIBUTES) == sizeof(LUID_AND_ATTRIBUTES));
ORVANEKF_SAME_FIELD(LUID_AND_ATTRIBUTES, LUID_AND_ATTRIBUTES, Luid);
ORVANEKF_SAME_FIELD(LUID_AND_ATTRIBUTES, LUID_AND_ATTRIBUTES, Attributes);

// The system declares TOKEN_PRIVILEGES with room for one entry; ours has room for two, laid
// out as the system reads a record whose PrivilegeCount says two.
static_assert(offsetof(toolkit::TOKEN_PRIVILEGES2, PrivilegeCount) ==
              offsetof(TOKEN_PRIVILEGES, PrivilegeCount));
static_assert(offsetof(toolkit::TOKEN_PRIVILEGES2, Privileges) ==
              offsetof(TOKEN_PRIVILEGES, Privileges));
static_assert(sizeof(toolkit::TOKEN_PRIVILEGES2) ==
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
static_assert(kToolkit.nifInfo == NIF_INFO && kToolkit.niifNone == NIIF_NONE &&
              kToolkit.niifInfo == NIIF_INFO && kToolkit.niifNoSound == NIIF_NOSOUND);
static_assert(kToolkit.ninBalloonShow == NIN_BALLOONSHOW &&
              kToolkit.ninBalloonHide == NIN_BALLOONHIDE &&
              kToolkit.ninBalloonTimeout == NIN_BALLOONTIMEOUT &&
              kToolkit.ninBalloonUserClick == NIN_BALLOONUSERCLICK);
static_assert(kToolkit.flashwStop == FLASHW_STOP && kToolkit.flashwCaption == FLASHW_CAPTION &&
              kToolkit.flashwTray == FLASHW_TRAY && kToolkit.flashwAll == FLASHW_ALL &&
              kToolkit.flashwTimer == FLASHW_TIMER && kToolkit.flashwTimerNoFg == FLASHW_TIMERNOFG);
// HWND_BROADCAST is a cast in the system's header, which no constant expression may hold; the
// transfer of the broadcast's handle is Win32System's.
static_assert(kToolkit.smtoAbortIfHung == SMTO_ABORTIFHUNG);

#undef ORVANEKF_SAME_FIELD

} // namespace

} // namespace platform::win32
