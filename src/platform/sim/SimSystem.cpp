/*
 * Answers the program's system calls from the state held by SimPlatform, so a test can set what
 * the system says and look at what was asked. A typical call logs its arguments, then checks them,
 * then reads or changes the platform's windows, tray, balloons, registry or flashing set, so a
 * refused call is in the log as well. Window procedure slots are left to the shared WindowSlots,
 * and settings go to the profile functions on real files. Tray and registry strings are kept as
 * UTF-8 and converted here, because the program passes and expects bytes of the ANSI code page.
 * The calls leading to a shutdown keep no state between them, so their order shows in the log
 * alone.
 */
#include "SimSystem.h"

#include "AnsiCodePage.h"
#include "SimPlatform.h"
#include "SimWindow.h"
#include "platform/common/ProfileFile.h"
#include "platform/common/WindowSlots.h"
#include "toolkit/Error.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace platform::sim {

// The events of the calls are named as the calls are, so in the members below `sim::` names the
// event where the bare name would be the member function itself.

namespace {

// Keeps a null pointer apart from an empty string in the log: null becomes an empty optional, "" a
// present string of length 0.
CallText text(const char* s) {
    return s ? CallText(s) : std::nullopt;
}

constexpr toolkit::HANDLE kProcess = static_cast<toolkit::HANDLE>(-1);
// Handed out by OpenProcessToken and logged again when the program passes it on;
// AdjustTokenPrivileges does not compare it.
constexpr toolkit::HANDLE kToken = 0x7A0;

} // namespace

// The code page is the one chosen for the test, so the length in bytes can change: a Chinese
// character of three UTF-8 bytes takes two in code page 936. Measure buffers after converting, not
// before.
std::string SimSystem::toAnsi(std::string_view utf8) {
    return m_platform.codePage().fromUtf8(utf8);
}

std::string SimSystem::fromAnsi(std::string_view ansi) {
    return m_platform.codePage().toUtf8(ansi);
}

void SimSystem::InitCommonControls() {
    m_platform.record(sim::InitCommonControls{});
}

// Acts on the topmost request and the position; the size and the remaining flags are just logged.
// An unknown window gives 0, after the call was logged.
toolkit::BOOL SimSystem::SetWindowPos(toolkit::HWND hWnd, toolkit::HWND insertAfter, int x, int y,
                                      int cx, int cy, toolkit::UINT flags) {
    m_platform.record(sim::SetWindowPos{hWnd, insertAfter, x, y, cx, cy, flags});
    SimWindow* w = m_platform.window(hWnd);
    if (!w) {
        return 0;
    }
    if (insertAfter == toolkit::HWND_TOPMOST) {
        w->topmost = true;
    }
    // The flag is a negative one: x and y mean something only when SWP_NOMOVE is absent, so a call
    // that merely raises the window must not move it to the coordinates it happens to pass.
    if (!(flags & toolkit::SWP_NOMOVE)) {
        w->move(x, y);
    }
    return 1;
}

toolkit::LONG_PTR SimSystem::GetWindowLongA(toolkit::HWND hWnd, int index) {
    m_platform.record(sim::GetWindowLongA{hWnd, index});
    return platform::common::WindowSlots::windowLong(hWnd, index);
}

toolkit::LONG_PTR SimSystem::SetWindowLongA(toolkit::HWND hWnd, int index,
                                            toolkit::LONG_PTR value) {
    m_platform.record(sim::SetWindowLongA{hWnd, index, value});
    return platform::common::WindowSlots::setWindowLong(hWnd, index, value);
}

// Runs the given procedure directly and, unlike its neighbours, adds no event of its own to the
// log.
toolkit::LRESULT SimSystem::CallWindowProcA(toolkit::LONG_PTR proc, toolkit::HWND hWnd,
                                            toolkit::UINT msg, toolkit::WPARAM wParam,
                                            toolkit::LPARAM lParam) {
    return platform::common::WindowSlots::call(proc, hWnd, msg, wParam, lParam);
}

toolkit::BOOL SimSystem::SetForegroundWindow(toolkit::HWND hWnd) {
    // Logged before activating, because activate() may send WM_ACTIVATE through the window's slot,
    // and whatever the program does in response has to come after this call in the log.
    m_platform.record(sim::SetForegroundWindow{hWnd});
    m_platform.activate(hWnd);
    return 1;
}

toolkit::UINT SimSystem::RegisterWindowMessageA(const char* name) {
    m_platform.record(sim::RegisterWindowMessageA{text(name)});
    // The number comes from the platform's table, so the same name gives the same number as a
    // test's broadcast() of it. A null name gives 0, the call's failure value.
    return name ? m_platform.registeredMessage(name) : 0;
}

// The icon half of the notification area, for the older and shorter record; balloons go through
// the overload for the V2 record. An icon is identified by its window and its uID together, so two
// windows may use the same uID.
toolkit::BOOL SimSystem::Shell_NotifyIconA(toolkit::DWORD message,
                                           toolkit::NOTIFYICONDATAA_V1* data) {
    m_platform.checkRunning("Shell_NotifyIconA");
    m_platform.record(sim::Shell_NotifyIconA{message, *data});
    auto& tray = m_platform.tray();
    const auto key = std::make_pair(data->hWnd, data->uID);
    const bool present = tray.contains(key);
    // The size tells the two record layouts apart, so a record whose cbSize was not filled in is
    // refused, as is an icon whose owner window does not exist.
    if (data->cbSize != sizeof(toolkit::NOTIFYICONDATAA_V1) || !m_platform.window(data->hWnd)) {
        return 0;
    }
    // Takes over just the fields whose flag is set. With NIM_MODIFY and NIF_TIP alone, for
    // example, the tip changes while the icon and the callback message stay as they were.
    const auto apply = [&](TrayIcon& icon) {
        if (data->uFlags & toolkit::NIF_MESSAGE) {
            icon.callbackMessage = data->uCallbackMessage;
        }
        if (data->uFlags & toolkit::NIF_ICON) {
            icon.hIcon = data->hIcon;
        }
        if (data->uFlags & toolkit::NIF_TIP) {
            // The tip is a fixed array that may be full with no NUL in it, so the length is
            // bounded by the array's 64 bytes.
            icon.tip = fromAnsi(std::string(data->szTip, strnlen(data->szTip, 64)));
        }
    };
    switch (message) {
    case toolkit::NIM_ADD:
        if (present || !m_platform.trayAvailable) {
            return 0;
        }
        // Starts from a blank entry, so a field whose flag is missing is 0 or empty.
        apply(tray[key] = TrayIcon{data->hWnd, data->uID, 0, 0, {}});
        return 1;
    case toolkit::NIM_MODIFY:
        if (!present) {
            return 0;
        }
        apply(tray[key]);
        return 1;
    case toolkit::NIM_DELETE:
        // Where a balloon hangs on its icon it goes with it. The match leaves out the third part
        // of the key, so the balloons of every kind of notice for this icon go. Where balloons
        // need no icon they stay up.
        if (m_platform.balloonsNeedTheIcon) {
            std::erase_if(m_platform.balloonArea(), [&](const auto& balloon) {
                return std::get<0>(balloon.first) == key.first &&
                       std::get<1>(balloon.first) == key.second;
            });
        }
        return tray.erase(key) ? 1 : 0;
    default:
        return 0;
    }
}

toolkit::DWORD SimSystem::GetPrivateProfileStringA(const char* section, const char* key,
                                                   const char* defaultValue, char* buffer,
                                                   toolkit::DWORD size, const char* fileName) {
    m_platform.record(sim::GetPrivateProfileStringA{text(section), text(key), text(defaultValue),
                                                    size, text(fileName)});
    // The default stands in when the file has no such value. It must not be null then, since a
    // string is built from it.
    const std::string value =
        platform::common::profile::read(SimPlatform::localPath(fileName), section, key)
            .value_or(defaultValue);
    // Has to come before the subtraction below: size is unsigned, so 0 - 1 would wrap to a huge
    // count and the copy would run past the buffer.
    if (size == 0) {
        return 0;
    }
    // Keeps one byte for the NUL and cuts a longer value without an error: "hello" with a size of
    // 4 leaves "hel" in the buffer and returns 3, the count without the NUL.
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<toolkit::DWORD>(n);
}

toolkit::BOOL SimSystem::WritePrivateProfileStringA(const char* section, const char* key,
                                                    const char* value, const char* fileName) {
    m_platform.checkRunning("WritePrivateProfileStringA");
    m_platform.record(
        sim::WritePrivateProfileStringA{text(section), text(key), text(value), text(fileName)});
    const std::string file = SimPlatform::localPath(fileName);
    const std::string& agentFile = m_platform.agentSettings;
    // The agent's path is kept as UTF-8 while the program passes ANSI bytes, so it is converted
    // before the two are compared.
    if (!agentFile.empty() && fileName == toAnsi(agentFile)) {
        std::error_code error;
        // Seeds the file on its first write, and must do so before the write below: once the file
        // exists this branch is skipped, and the shared settings would never be taken over.
        if (!std::filesystem::exists(file, error)) {
            // The error_code forms do not throw; a failure here is passed over, and the result of
            // the write below is what the caller gets.
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
            platform::common::profile::copyWithout(
                SimPlatform::localPath(m_platform.sharedSettings), file, {"Server", "Alerts"});
        }
    }
    return platform::common::profile::write(file, section, key, value) ? 1 : 0;
}

toolkit::LONG SimSystem::RegOpenKeyExA(toolkit::HKEY root, const char* subKey,
                                       toolkit::DWORD /*options*/, toolkit::DWORD access,
                                       toolkit::HKEY* result) {
    m_platform.record(sim::RegOpenKeyExA{root, text(subKey), access});
    // Keys are looked up by UTF-8 path, and a null subKey counts as an empty one. When no key is
    // found, the caller's result is left untouched.
    const toolkit::HKEY key = m_platform.openRegistryKey(root, fromAnsi(subKey ? subKey : ""));
    if (key == 0) {
        return toolkit::ERROR_FILE_NOT_FOUND;
    }
    *result = key;
    return toolkit::ERROR_SUCCESS;
}

// Follows the system's two-step use: a call with null data reports the size needed, a second one
// with a large enough buffer gets the bytes. The size is the buffer's length on entry and the
// value's length on return, so it is logged before it is overwritten.
toolkit::LONG SimSystem::RegQueryValueExA(toolkit::HKEY key, const char* valueName,
                                          toolkit::DWORD* /*reserved*/, toolkit::DWORD* type,
                                          unsigned char* data, toolkit::DWORD* size) {
    m_platform.record(sim::RegQueryValueExA{key, text(valueName), size ? *size : 0});
    const RegistryValue* value =
        m_platform.registryValue(key, fromAnsi(valueName ? valueName : ""));
    if (!value) {
        return toolkit::ERROR_FILE_NOT_FOUND;
    }
    const bool isText = value->type == toolkit::REG_SZ || value->type == toolkit::REG_EXPAND_SZ ||
                        value->type == toolkit::REG_MULTI_SZ;
    // Converted before measuring, so the size reported is that of the bytes handed over. One
    // Chinese character with its NUL is stored as four bytes but reported as three in code page
    // 936. Other types are passed on byte for byte.
    const std::string bytes = isText ? toAnsi(value->data) : value->data;
    if (type) {
        *type = value->type;
    }
    const auto needed = static_cast<toolkit::DWORD>(bytes.size());
    // With neither size nor data the call just asks whether the value exists and what type it has.
    // Data without a size is refused, as the buffer's length would be unknown.
    if (!size) {
        return data ? toolkit::ERROR_INVALID_PARAMETER : toolkit::ERROR_SUCCESS;
    }
    // Too small a buffer gets nothing, not even a part, but the caller learns the size to come
    // back with; the type has been filled in already.
    if (data && *size < needed) {
        *size = needed;
        return toolkit::ERROR_MORE_DATA;
    }
    if (data) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    *size = needed;
    return toolkit::ERROR_SUCCESS;
}

toolkit::LONG SimSystem::RegCloseKey(toolkit::HKEY key) {
    m_platform.record(sim::RegCloseKey{key});
    return m_platform.closeRegistryKey(key) ? toolkit::ERROR_SUCCESS
                                            : toolkit::ERROR_INVALID_HANDLE;
}

toolkit::BOOL SimSystem::sndPlaySoundA(const char* path, toolkit::UINT flags) {
    m_platform.record(sim::sndPlaySoundA{text(path), flags});
    // The failure is an error raised out of the call, not a return of 0, so the caller needs an
    // error trap to go on. The attempt is in the log by then.
    if (m_platform.soundCallFails) {
        throw toolkit::Error("the sound library cannot be reached");
    }
    return 1;
}

toolkit::BOOL SimSystem::GetVersionExA(toolkit::OSVERSIONINFOA* info) {
    m_platform.record(sim::GetVersionExA{*info});
    // The caller must fill in the record's size first. A test makes the call fail by setting
    // platformId to 0.
    if (info->dwOSVersionInfoSize != sizeof(toolkit::OSVERSIONINFOA) ||
        m_platform.platformId == 0) {
        return 0;
    }
    // The version numbers are fixed; only the platform id follows the test's choice.
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = m_platform.platformId;
    return 1;
}

toolkit::BOOL SimSystem::GetComputerNameA(char* buffer, toolkit::DWORD* size) {
    // The whole buffer is logged as it was before the call, so *size must not exceed the bytes
    // that can be read there.
    m_platform.record(
        sim::GetComputerNameA{*size, std::vector<std::uint8_t>(buffer, buffer + *size)});
    const std::string& name = m_platform.computerName;
    // The two outcomes count differently: on failure *size includes the NUL, on success it does
    // not. For "AGENT-PC", a size of 8 fails and reports 9, while a size of 9 succeeds and reports
    // 8.
    if (name.size() + 1 > *size) {
        *size = static_cast<toolkit::DWORD>(name.size() + 1);
        return 0;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<toolkit::DWORD>(name.size());
    return 1;
}

toolkit::HANDLE SimSystem::GetCurrentProcess() {
    m_platform.record(sim::GetCurrentProcess{});
    return kProcess;
}

toolkit::BOOL SimSystem::OpenProcessToken(toolkit::HANDLE process, toolkit::DWORD access,
                                          toolkit::HANDLE* token) {
    m_platform.record(sim::OpenProcessToken{process, access});
    *token = kToken;
    return 1;
}

toolkit::BOOL SimSystem::LookupPrivilegeValueA(const char* systemName, const char* name,
                                               toolkit::LUID* luid) {
    m_platform.record(sim::LookupPrivilegeValueA{text(systemName), text(name)});
    // Knows a single privilege, compared with regard to case; for another name the caller's luid
    // stays as it was.
    if (std::strcmp(name, "SeShutdownPrivilege") != 0) {
        return 0;
    }
    *luid = m_platform.shutdownPrivilege;
    return 1;
}

toolkit::BOOL SimSystem::AdjustTokenPrivileges(toolkit::HANDLE token, toolkit::BOOL disableAll,
                                               toolkit::TOKEN_PRIVILEGES2* newState,
                                               toolkit::DWORD bufferLength,
                                               toolkit::TOKEN_PRIVILEGES2* previousState,
                                               toolkit::DWORD* returnLength) {
    // Both newState and returnLength are read for the log, so neither may be null; previousState
    // may be.
    m_platform.record(
        sim::AdjustTokenPrivileges{token, disableAll, *newState, bufferLength, *returnLength});
    if (previousState) {
        *previousState = toolkit::TOKEN_PRIVILEGES2{};
        previousState->PrivilegeCount = 1;
        previousState->Privileges[0].Luid = m_platform.shutdownPrivilege;
    }
    return 1;
}

// Nothing shuts down and the simulation runs on; a test finds the request in the log.
toolkit::BOOL SimSystem::ExitWindowsEx(toolkit::UINT flags, toolkit::DWORD reason) {
    m_platform.record(sim::ExitWindowsEx{flags, reason});
    return 1;
}

toolkit::BOOL SimSystem::Shell_NotifyIconA(toolkit::DWORD message,
                                           toolkit::NOTIFYICONDATAA_V2* data) {
    return balloon(message, data, std::nullopt);
}

// Shows, replaces or takes down a balloon. The kind matters for the key alone: with
// separateNotices off, a second notice for an icon replaces the first, while with it on, two
// notices of different kinds stand side by side.
toolkit::BOOL SimSystem::balloon(toolkit::DWORD message, toolkit::NOTIFYICONDATAA_V2* data,
                                 std::optional<toolkit::NoticeKind> kind) {
    m_platform.checkRunning("Shell_NotifyIconA");
    m_platform.record(sim::Shell_NotifyIconA_V2{message, *data, kind});
    const auto icon = std::make_pair(data->hWnd, data->uID);
    // One balloon per icon, unless the notices show apart.
    const BalloonKey key{data->hWnd, data->uID, m_platform.separateNotices ? kind : std::nullopt};
    // A balloon can only be put on by modifying; adding and deleting icons belongs to the overload
    // for the V1 record.
    if (data->cbSize != sizeof(toolkit::NOTIFYICONDATAA_V2) || !m_platform.window(data->hWnd) ||
        message != toolkit::NIM_MODIFY) {
        return 0;
    }
    // Which condition counts depends on the desktop being played: either the icon must be in the
    // tray, or a notification server must be there. The other one is not looked at.
    if (m_platform.balloonsNeedTheIcon ? !m_platform.tray().contains(icon)
                                       : !m_platform.notificationServer) {
        return 0;
    }
    // Without NIF_INFO the call succeeds and leaves the balloons alone.
    if (data->uFlags & toolkit::NIF_INFO) {
        auto& balloons = m_platform.balloonArea();
        const std::size_t textLength = strnlen(data->szInfo, sizeof data->szInfo);
        // An empty text is the way to take a balloon down; the title plays no part in that.
        if (textLength == 0) {
            balloons.erase(key);
        } else {
            // The icon's callback where it has one, else the record's own.
            const auto shown = m_platform.tray().find(icon);
            // clickBalloon() reports through a callback message, so one is kept with the balloon.
            // Where balloons need no icon there may be no tray entry to take it from.
            const toolkit::UINT callback = shown != m_platform.tray().end()
                                               ? shown->second.callbackMessage
                                               : data->uCallbackMessage;
            balloons[key] =
                Balloon{data->hWnd, data->uID, callback,
                        fromAnsi(std::string(data->szInfoTitle,
                                             strnlen(data->szInfoTitle, sizeof data->szInfoTitle))),
                        fromAnsi(std::string(data->szInfo, textLength))};
        }
    }
    return 1;
}

toolkit::LRESULT SimSystem::SendMessageTimeoutA(toolkit::HWND hWnd, toolkit::UINT msg,
                                                toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                                                toolkit::UINT flags, toolkit::UINT timeoutMs,
                                                toolkit::DWORD_PTR* result) {
    m_platform.checkRunning("SendMessageTimeoutA");
    m_platform.record(sim::SendMessageTimeoutA{hWnd, msg, wParam, lParam, flags, timeoutMs});
    // Cleared first, so the caller reads 0 when the window is unknown and after a broadcast, whose
    // receivers' answers are dropped.
    if (result) {
        *result = 0;
    }
    if (hWnd != toolkit::HWND_BROADCAST) {
        if (!m_platform.window(hWnd)) {
            return 0;
        }
        // Delivered at once, within this call, so the time-out never runs out here; flags and
        // timeoutMs are just logged.
        const toolkit::LRESULT answer =
            platform::common::WindowSlots::send(hWnd, msg, wParam, lParam);
        if (result) {
            *result = static_cast<toolkit::DWORD_PTR>(answer);
        }
        return 1;
    }
    // Copied first: a receiver may open or close windows.
    for (SimWindow* w : m_platform.windows()) {
        platform::common::WindowSlots::send(w->handle(), msg, wParam, lParam);
    }
    // The other copy is not simulated beyond whether it answers in time.
    return m_platform.prevInstance() && !m_platform.otherCopyAnswers ? 0 : 1;
}

toolkit::BOOL SimSystem::FlashWindowEx(toolkit::FLASHWINFO* info) {
    m_platform.record(sim::FlashWindowEx{*info});
    if (info->cbSize != sizeof(toolkit::FLASHWINFO) || !m_platform.window(info->hwnd)) {
        return 0;
    }
    // Windows reports whether the caption was drawn active before the call; the simulation
    // reports whether the window was flashing. The client reads neither.
    auto& flashing = m_platform.flashing();
    const bool before = flashing.contains(info->hwnd);
    // FLASHW_STOP is 0, so it cannot be tested as a bit; it means that no flag at all is set.
    if (info->dwFlags == toolkit::FLASHW_STOP) {
        flashing.erase(info->hwnd);
    } else {
        flashing.insert(info->hwnd);
    }
    // Two requests in a row return 0 and then 1; a stop after them returns 1, and a second stop 0.
    return before ? 1 : 0;
}

void SimSystem::OutputDebugStringA(const char* line) {
    m_platform.record(sim::OutputDebugStringA{text(line)});
}

void SimSystem::GetLocalTime(toolkit::SYSTEMTIME* time) {
    m_platform.record(sim::GetLocalTime{});
    // The virtual clock starts at 08:00 on the day of the first test run.
    const auto now = m_platform.clock().now() + m_platform.wallClockAheadMs;
    // Seconds and milliseconds can be taken from now itself because the start is a full hour. With
    // now at 3,723,004 ms, 62 minutes have passed, minutes is 542, and the time is 09:02:03.004.
    const auto minutes = 8 * 60 + now / 60000;
    *time = {2026,
             12,
             1,
             21,
             static_cast<toolkit::WORD>(minutes / 60 % 24),
             static_cast<toolkit::WORD>(minutes % 60),
             static_cast<toolkit::WORD>(now / 1000 % 60),
             static_cast<toolkit::WORD>(now % 1000)};
}

} // namespace platform::sim
