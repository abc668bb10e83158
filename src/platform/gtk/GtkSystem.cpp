#include "platform/gtk/GtkSystem.h"

#include "LoginManager.h"
#include "platform/common/ProfileFile.h"
#include "platform/common/WindowSlots.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/session/AnsiText.h"
#include "platform/gtk/session/ClientBusName.h"
#include "platform/gtk/session/LocalPath.h"
#include "platform/gtk/session/ProfilePlace.h"
#include "platform/gtk/session/SoundPlayer.h"
#include "platform/gtk/tray/DesktopNotifications.h"
#include "platform/gtk/tray/TrayArea.h"
#include "platform/gtk/ui/TopWindow.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform::gtk {

namespace {

constexpr toolkit::HWND HWND_NOTOPMOST = static_cast<toolkit::HWND>(-2);
constexpr toolkit::HANDLE kCurrentProcess = static_cast<toolkit::HANDLE>(-1);
// A token handle of the kind Windows gives; nothing here ever reads it back.
constexpr toolkit::HANDLE kProcessToken = 0x7A0;
constexpr std::size_t kComputerNameChars = 15;
// Registered messages come from the range Windows gives them, 0xC000 to 0xFFFF.
constexpr toolkit::UINT kFirstRegisteredMessage = 0xC100;

struct Privilege {
    const char* name;
    toolkit::DWORD luid;
};
// The shutdown privileges with the numbers Windows gives them.
constexpr std::array kPrivileges{Privilege{"SeShutdownPrivilege", 19},
                                 Privilege{"SeRemoteShutdownPrivilege", 24}};

std::string upperAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

std::string GtkSystem::toAnsi(std::string_view utf8) {
    return wellFormedUtf8(utf8);
}

std::string GtkSystem::fromAnsi(std::string_view ansi) {
    return wellFormedUtf8(ansi);
}

void GtkSystem::InitCommonControls() {
    // GTK's widgets need no registration.
}

toolkit::BOOL GtkSystem::SetWindowPos(toolkit::HWND hWnd, toolkit::HWND insertAfter, int x, int y,
                                      int, int, toolkit::UINT flags) {
    TopWindow* window = m_platform.window(hWnd);
    if (!window) {
        return 0;
    }
    if (insertAfter == toolkit::HWND_TOPMOST) {
        window->setKeepAbove(true);
    } else if (insertAfter == HWND_NOTOPMOST) {
        window->setKeepAbove(false);
    }
    if (!(flags & toolkit::SWP_NOMOVE)) {
        window->move(x, y);
    }
    // The client's windows have a fixed size, which a new size could only contradict.
    return 1;
}

toolkit::LONG_PTR GtkSystem::GetWindowLongA(toolkit::HWND hWnd, int index) {
    return platform::common::WindowSlots::windowLong(hWnd, index);
}

toolkit::LONG_PTR GtkSystem::SetWindowLongA(toolkit::HWND hWnd, int index,
                                            toolkit::LONG_PTR value) {
    return platform::common::WindowSlots::setWindowLong(hWnd, index, value);
}

toolkit::LRESULT GtkSystem::CallWindowProcA(toolkit::LONG_PTR proc, toolkit::HWND hWnd,
                                            toolkit::UINT msg, toolkit::WPARAM wParam,
                                            toolkit::LPARAM lParam) {
    return platform::common::WindowSlots::call(proc, hWnd, msg, wParam, lParam);
}

toolkit::BOOL GtkSystem::SetForegroundWindow(toolkit::HWND hWnd) {
    TopWindow* window = m_platform.window(hWnd);
    if (!window) {
        return 0;
    }
    window->bringToFront();
    return 1;
}

toolkit::UINT GtkSystem::RegisterWindowMessageA(const char* name) {
    if (!name || !*name) {
        return 0;
    }
    // Names compare without regard to case, as the system's atom table does.
    const std::string key = upperAscii(name);
    if (key == "TASKBARCREATED") {
        m_messageNames.try_emplace(GtkPlatform::kTaskbarCreated, name);
        return GtkPlatform::kTaskbarCreated;
    }
    const auto [it, added] = m_registeredMessages.try_emplace(
        key, kFirstRegisteredMessage + static_cast<toolkit::UINT>(m_registeredMessages.size()));
    if (added) {
        m_messageNames.emplace(it->second, name);
    }
    return it->second;
}

toolkit::BOOL GtkSystem::Shell_NotifyIconA(toolkit::DWORD message,
                                           toolkit::NOTIFYICONDATAA_V1* data) {
    if (!data) {
        return 0;
    }
    const toolkit::BOOL done = m_platform.tray().notify(message, *data);
    if (done && message == toolkit::NIM_DELETE) {
        // The balloon goes with its icon, as the shell's does.
        m_platform.notifications().withdrawAll({data->hWnd, data->uID});
    }
    return done;
}

toolkit::DWORD GtkSystem::GetPrivateProfileStringA(const char* section, const char* key,
                                                   const char* defaultValue, char* buffer,
                                                   toolkit::DWORD size, const char* fileName) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::string value = defaultValue ? defaultValue : "";
    // The client always names the section and the key; listing them (a null name) is not
    // offered here.
    if (section && key && fileName) {
        const std::string file = ProfilePlace::forThisUser().toRead(localPath(fileName));
        value = platform::common::profile::read(file, section, key).value_or(value);
    }
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<toolkit::DWORD>(n);
}

toolkit::BOOL GtkSystem::WritePrivateProfileStringA(const char* section, const char* key,
                                                    const char* value, const char* fileName) {
    // Deleting a key or a section (a null key or value) is not offered: the client never
    // asks for it.
    if (!section || !key || !value || !fileName) {
        return 0;
    }
    const std::string file = ProfilePlace::forThisUser().toWrite(localPath(fileName));
    return platform::common::profile::write(file, section, key, value) ? 1 : 0;
}

// Linux has no registry: every key is missing, as a key nobody created is on Windows, so that
// what the client reads from it falls back to the settings files.
toolkit::LONG GtkSystem::RegOpenKeyExA(toolkit::HKEY, const char*, toolkit::DWORD, toolkit::DWORD,
                                       toolkit::HKEY*) {
    return toolkit::ERROR_FILE_NOT_FOUND;
}

toolkit::LONG GtkSystem::RegQueryValueExA(toolkit::HKEY, const char*, toolkit::DWORD*,
                                          toolkit::DWORD*, unsigned char*, toolkit::DWORD*) {
    return toolkit::ERROR_INVALID_HANDLE;
}

toolkit::LONG GtkSystem::RegCloseKey(toolkit::HKEY) {
    return toolkit::ERROR_INVALID_HANDLE;
}

toolkit::BOOL GtkSystem::sndPlaySoundA(const char* path, toolkit::UINT) {
    // Every sound plays asynchronously and without a fallback sound, which is what the
    // client's flags (SND_ASYNC | SND_NODEFAULT) ask for; a null path stops the sound.
    if (!path) {
        m_platform.sound().stop();
        return 1;
    }
    return m_platform.sound().play(localPath(path)) ? 1 : 0;
}

void GtkSystem::versionFromRelease(const std::string& release, toolkit::OSVERSIONINFOA& info) {
    std::array<toolkit::DWORD, 3> numbers{};
    const char* at = release.data();
    const char* end = release.data() + release.size();
    for (toolkit::DWORD& number : numbers) {
        const auto [stop, error] = std::from_chars(at, end, number);
        if (error != std::errc{} || stop == end || *stop != '.') {
            at = stop;
            break;
        }
        at = stop + 1;
    }
    info.dwMajorVersion = numbers[0];
    info.dwMinorVersion = numbers[1];
    info.dwBuildNumber = numbers[2];
}

toolkit::BOOL GtkSystem::GetVersionExA(toolkit::OSVERSIONINFOA* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(toolkit::OSVERSIONINFOA)) {
        return 0;
    }
    utsname name{};
    uname(&name);
    versionFromRelease(name.release, *info);
    // The platform of the NT line: security calls exist, and the client takes that road.
    info->dwPlatformId = toolkit::VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return 1;
}

std::string GtkSystem::computerNameFor(const std::string& hostName) {
    const std::string label = hostName.substr(0, hostName.find('.'));
    return upperAscii(label.substr(0, kComputerNameChars));
}

toolkit::BOOL GtkSystem::GetComputerNameA(char* buffer, toolkit::DWORD* size) {
    if (!buffer || !size) {
        return 0;
    }
    std::array<char, 256> host{};
    gethostname(host.data(), host.size() - 1);
    const std::string name = computerNameFor(host.data());
    if (name.size() + 1 > *size) {
        // As on Windows: the size needed, with its NUL, and nothing written.
        *size = static_cast<toolkit::DWORD>(name.size() + 1);
        return 0;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<toolkit::DWORD>(name.size());
    return 1;
}

toolkit::HANDLE GtkSystem::GetCurrentProcess() {
    return kCurrentProcess;
}

toolkit::BOOL GtkSystem::OpenProcessToken(toolkit::HANDLE process, toolkit::DWORD,
                                          toolkit::HANDLE* token) {
    if (process != kCurrentProcess || !token) {
        return 0;
    }
    *token = kProcessToken;
    return 1;
}

toolkit::BOOL GtkSystem::LookupPrivilegeValueA(const char*, const char* name, toolkit::LUID* luid) {
    if (!name || !luid) {
        return 0;
    }
    for (const Privilege& privilege : kPrivileges) {
        if (strcasecmp(name, privilege.name) == 0) {
            *luid = toolkit::LUID{privilege.luid, 0};
            return 1;
        }
    }
    return 0;
}

toolkit::BOOL GtkSystem::AdjustTokenPrivileges(toolkit::HANDLE token, toolkit::BOOL,
                                               toolkit::TOKEN_PRIVILEGES2* newState, toolkit::DWORD,
                                               toolkit::TOKEN_PRIVILEGES2* previousState,
                                               toolkit::DWORD* returnLength) {
    if (token != kProcessToken || !newState) {
        return 0;
    }
    if (previousState) {
        // What the privileges were before: named, and not enabled.
        *previousState = toolkit::TOKEN_PRIVILEGES2{};
        previousState->PrivilegeCount = std::min<toolkit::DWORD>(newState->PrivilegeCount, 2);
        for (toolkit::DWORD i = 0; i < previousState->PrivilegeCount; ++i) {
            previousState->Privileges[i].Luid = newState->Privileges[i].Luid;
        }
    }
    if (returnLength) {
        *returnLength = sizeof(toolkit::TOKEN_PRIVILEGES2);
    }
    return 1;
}

toolkit::BOOL GtkSystem::ExitWindowsEx(toolkit::UINT flags, toolkit::DWORD) {
    return requestSessionEnd(flags) ? 1 : 0;
}

toolkit::BOOL GtkSystem::Shell_NotifyIconA(toolkit::DWORD message,
                                           toolkit::NOTIFYICONDATAA_V2* data) {
    // This record carries a balloon and nothing else: its icon and tip go in the small record.
    // The balloon is a desktop notification, which needs no tray, so it is shown for the
    // window's uID whether or not the icon itself could be added.
    if (message != toolkit::NIM_MODIFY) {
        return 0;
    }
    return balloon(DesktopNotifications::kBalloon, data);
}

toolkit::BOOL GtkSystem::balloon(int kind, const toolkit::NOTIFYICONDATAA_V2* data) {
    if (!data || data->cbSize != sizeof(toolkit::NOTIFYICONDATAA_V2) ||
        !(data->uFlags & toolkit::NIF_INFO) || !m_platform.window(data->hWnd)) {
        return 0;
    }
    const DesktopNotifications::Key key{{data->hWnd, data->uID}, kind};
    const std::string text =
        wellFormedUtf8(std::string_view(data->szInfo, strnlen(data->szInfo, sizeof data->szInfo)));
    if (text.empty()) {
        return m_platform.notifications().withdraw(key) ? 1 : 0;
    }
    const std::string title = wellFormedUtf8(
        std::string_view(data->szInfoTitle, strnlen(data->szInfoTitle, sizeof data->szInfoTitle)));
    // The balloon reports as its icon's callback message, which the record carries (the client
    // fills it from its tray record); one without it reports as the client's icon does, with
    // WM_MOUSEMOVE.
    const toolkit::UINT callback =
        data->uCallbackMessage != 0 ? data->uCallbackMessage : toolkit::WM_MOUSEMOVE;
    return m_platform.notifications().show(key, callback, title, text) ? 1 : 0;
}

toolkit::LRESULT GtkSystem::SendMessageTimeoutA(toolkit::HWND hWnd, toolkit::UINT msg,
                                                toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                                                toolkit::UINT, toolkit::UINT timeoutMs,
                                                toolkit::DWORD_PTR* result) {
    if (result) {
        *result = 0;
    }
    // This process's windows answer at once: they run on this thread.
    if (hWnd != toolkit::HWND_BROADCAST) {
        if (!platform::common::WindowSlots::exists(hWnd)) {
            return 0;
        }
        const toolkit::LRESULT answer =
            platform::common::WindowSlots::send(hWnd, msg, wParam, lParam);
        if (result) {
            *result = static_cast<toolkit::DWORD_PTR>(answer);
        }
        return 1;
    }
    m_platform.sendToAllWindows(msg, wParam, lParam);
    // The other processes with windows of the client are the copy that runs already. A
    // registered message reaches it by its name; its number belongs to this process alone, and
    // any other message means nothing there.
    const auto name = m_messageNames.find(msg);
    if (name == m_messageNames.end() || !m_platform.otherCopyRuns()) {
        return 1;
    }
    return ClientBusName::deliverTo(name->second, ActivationTokens::fromEnvironment(), timeoutMs)
               ? 1
               : 0;
}

toolkit::BOOL GtkSystem::FlashWindowEx(toolkit::FLASHWINFO* info) {
    if (!info || info->cbSize != sizeof(toolkit::FLASHWINFO)) {
        return 0;
    }
    TopWindow* window = m_platform.window(info->hwnd);
    if (!window) {
        return 0;
    }
    // Windows answers whether the window was the active one before the call. Its count and
    // rate of flashes have no counterpart in the urgency hint, which holds until it is ended.
    const bool wasActive = window->active();
    window->requestAttention(info->dwFlags != toolkit::FLASHW_STOP,
                             (info->dwFlags & toolkit::FLASHW_TIMERNOFG) ==
                                 toolkit::FLASHW_TIMERNOFG);
    return wasActive ? 1 : 0;
}

void GtkSystem::OutputDebugStringA(const char* text) {
    if (text) {
        std::fputs(text, stderr);
    }
}

void GtkSystem::GetLocalTime(toolkit::SYSTEMTIME* time) {
    if (!time) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    *time = {static_cast<toolkit::WORD>(local.tm_year + 1900),
             static_cast<toolkit::WORD>(local.tm_mon + 1),
             static_cast<toolkit::WORD>(local.tm_wday),
             static_cast<toolkit::WORD>(local.tm_mday),
             static_cast<toolkit::WORD>(local.tm_hour),
             static_cast<toolkit::WORD>(local.tm_min),
             static_cast<toolkit::WORD>(local.tm_sec),
             static_cast<toolkit::WORD>(now.tv_nsec / 1000000)};
}

} // namespace platform::gtk
