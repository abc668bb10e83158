#include "SimSystem.h"

#include "AnsiCodePage.h"
#include "SimPlatform.h"
#include "SimWindow.h"
#include "toolkit/Error.h"
#include "toolkit/ProfileFile.h"
#include "toolkit/WindowSlots.h"

#include <cstring>
#include <string>

namespace sim {

namespace {

template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& record) {
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

std::string text(const char* s) {
    return s ? std::string("\"") + s + "\"" : "null";
}

constexpr tk::HANDLE kProcess = static_cast<tk::HANDLE>(-1);
constexpr tk::HANDLE kToken = 0x7A0;

} // namespace

std::string SimSystem::toAnsi(std::string_view utf8) {
    return m_platform.codePage().fromUtf8(utf8);
}

std::string SimSystem::fromAnsi(std::string_view ansi) {
    return m_platform.codePage().toUtf8(ansi);
}

void SimSystem::InitCommonControls() {
    m_platform.record("InitCommonControls");
}

tk::BOOL SimSystem::SetWindowPos(tk::HWND hWnd, tk::HWND insertAfter, int x, int y, int cx, int cy,
                                 tk::UINT flags) {
    m_platform.record("SetWindowPos", std::to_string(hWnd) + " " +
                                          std::to_string(static_cast<std::int32_t>(insertAfter)) +
                                          " " + std::to_string(x) + " " + std::to_string(y) + " " +
                                          std::to_string(cx) + " " + std::to_string(cy) + " " +
                                          std::to_string(flags));
    SimWindow* w = m_platform.window(hWnd);
    if (!w) {
        return 0;
    }
    if (insertAfter == tk::HWND_TOPMOST) {
        w->topmost = true;
    }
    if (!(flags & tk::SWP_NOMOVE)) {
        w->move(x, y);
    }
    return 1;
}

tk::LONG_PTR SimSystem::GetWindowLongA(tk::HWND hWnd, int index) {
    m_platform.record("GetWindowLongA", std::to_string(hWnd) + " " + std::to_string(index));
    return index == tk::GWL_WNDPROC ? tk::WindowSlots::procedure(hWnd) : 0;
}

tk::LONG_PTR SimSystem::SetWindowLongA(tk::HWND hWnd, int index, tk::LONG_PTR value) {
    m_platform.record("SetWindowLongA", std::to_string(hWnd) + " " + std::to_string(index));
    return index == tk::GWL_WNDPROC ? tk::WindowSlots::setProcedure(hWnd, value) : 0;
}

tk::LRESULT SimSystem::CallWindowProcA(tk::LONG_PTR proc, tk::HWND hWnd, tk::UINT msg,
                                       tk::WPARAM wParam, tk::LPARAM lParam) {
    return tk::WindowSlots::call(proc, hWnd, msg, wParam, lParam);
}

tk::BOOL SimSystem::SetForegroundWindow(tk::HWND hWnd) {
    m_platform.record("SetForegroundWindow", std::to_string(hWnd));
    m_platform.foreground = hWnd;
    return 1;
}

tk::UINT SimSystem::RegisterWindowMessageA(const char* name) {
    m_platform.record("RegisterWindowMessageA", text(name));
    return std::strcmp(name, "TaskbarCreated") == 0 ? SimPlatform::kTaskbarCreated : 0xC100;
}

tk::BOOL SimSystem::Shell_NotifyIconA(tk::DWORD message, tk::NOTIFYICONDATAA_V1* data) {
    m_platform.checkRunning("Shell_NotifyIconA");
    m_platform.record("Shell_NotifyIconA", std::to_string(message), bytesOf(*data));
    auto& tray = m_platform.tray();
    const auto key = std::make_pair(data->hWnd, data->uID);
    const bool present = tray.contains(key);
    if (data->cbSize != sizeof(tk::NOTIFYICONDATAA_V1) || !m_platform.window(data->hWnd)) {
        return 0;
    }
    const auto apply = [&](TrayIcon& icon) {
        if (data->uFlags & tk::NIF_MESSAGE) {
            icon.callbackMessage = data->uCallbackMessage;
        }
        if (data->uFlags & tk::NIF_ICON) {
            icon.hIcon = data->hIcon;
        }
        if (data->uFlags & tk::NIF_TIP) {
            icon.tip = fromAnsi(std::string(data->szTip, strnlen(data->szTip, 64)));
        }
    };
    switch (message) {
    case tk::NIM_ADD:
        if (present) {
            return 0;
        }
        apply(tray[key] = TrayIcon{data->hWnd, data->uID, 0, 0, {}});
        return 1;
    case tk::NIM_MODIFY:
        if (!present) {
            return 0;
        }
        apply(tray[key]);
        return 1;
    case tk::NIM_DELETE:
        return tray.erase(key) ? 1 : 0;
    default:
        return 0;
    }
}

tk::DWORD SimSystem::GetPrivateProfileStringA(const char* section, const char* key,
                                              const char* defaultValue, char* buffer,
                                              tk::DWORD size, const char* fileName) {
    m_platform.record("GetPrivateProfileStringA", text(section) + " " + text(key) + " " +
                                                      text(defaultValue) + " " +
                                                      std::to_string(size) + " " + text(fileName));
    const std::string value =
        tk::profile::read(SimPlatform::localPath(fileName), section, key).value_or(defaultValue);
    if (size == 0) {
        return 0;
    }
    const std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<tk::DWORD>(n);
}

tk::BOOL SimSystem::WritePrivateProfileStringA(const char* section, const char* key,
                                               const char* value, const char* fileName) {
    m_platform.checkRunning("WritePrivateProfileStringA");
    m_platform.record("WritePrivateProfileStringA",
                      text(section) + " " + text(key) + " " + text(value) + " " + text(fileName));
    return tk::profile::write(SimPlatform::localPath(fileName), section, key, value) ? 1 : 0;
}

tk::BOOL SimSystem::sndPlaySoundA(const char* path, tk::UINT flags) {
    m_platform.record("sndPlaySoundA", text(path) + " " + std::to_string(flags));
    if (m_platform.soundCallFails) {
        throw tk::Error("the sound library cannot be reached");
    }
    return 1;
}

tk::BOOL SimSystem::GetVersionExA(tk::OSVERSIONINFOA* info) {
    m_platform.record("GetVersionExA", std::to_string(info->dwOSVersionInfoSize), bytesOf(*info));
    if (info->dwOSVersionInfoSize != sizeof(tk::OSVERSIONINFOA) || m_platform.platformId == 0) {
        return 0;
    }
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = m_platform.platformId;
    return 1;
}

tk::BOOL SimSystem::GetComputerNameA(char* buffer, tk::DWORD* size) {
    m_platform.record("GetComputerNameA", std::to_string(*size),
                      std::vector<std::uint8_t>(buffer, buffer + *size));
    const std::string& name = m_platform.computerName;
    if (name.size() + 1 > *size) {
        *size = static_cast<tk::DWORD>(name.size() + 1);
        return 0;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<tk::DWORD>(name.size());
    return 1;
}

tk::HANDLE SimSystem::GetCurrentProcess() {
    m_platform.record("GetCurrentProcess");
    return kProcess;
}

tk::BOOL SimSystem::OpenProcessToken(tk::HANDLE process, tk::DWORD access, tk::HANDLE* token) {
    m_platform.record("OpenProcessToken", std::to_string(static_cast<std::intptr_t>(process)) +
                                              " " + std::to_string(access));
    *token = kToken;
    return 1;
}

tk::BOOL SimSystem::LookupPrivilegeValueA(const char* systemName, const char* name,
                                          tk::LUID* luid) {
    m_platform.record("LookupPrivilegeValueA", text(systemName) + " " + text(name));
    if (std::strcmp(name, "SeShutdownPrivilege") != 0) {
        return 0;
    }
    *luid = m_platform.shutdownPrivilege;
    return 1;
}

tk::BOOL SimSystem::AdjustTokenPrivileges(tk::HANDLE token, tk::BOOL disableAll,
                                          tk::TOKEN_PRIVILEGES2* newState, tk::DWORD bufferLength,
                                          tk::TOKEN_PRIVILEGES2* previousState,
                                          tk::DWORD* returnLength) {
    m_platform.record("AdjustTokenPrivileges",
                      std::to_string(token) + " " + std::to_string(disableAll) + " " +
                          std::to_string(bufferLength) + " " + std::to_string(*returnLength),
                      bytesOf(*newState));
    if (previousState) {
        *previousState = tk::TOKEN_PRIVILEGES2{};
        previousState->PrivilegeCount = 1;
        previousState->Privileges[0].Luid = m_platform.shutdownPrivilege;
    }
    return 1;
}

tk::BOOL SimSystem::ExitWindowsEx(tk::UINT flags, tk::DWORD reason) {
    m_platform.record("ExitWindowsEx", std::to_string(flags) + " " + std::to_string(reason));
    return 1;
}

} // namespace sim
