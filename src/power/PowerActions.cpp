#include "PowerActions.h"

#include "toolkit/App.h"
#include "toolkit/Platform.h"

#include <array>
#include <cstring>

namespace power {

namespace {

struct Word {
    std::string_view text;
    tk::UINT flag;
};

constexpr std::array kActions{Word{"shutdown", tk::EWX_SHUTDOWN},
                              Word{"poweroff", tk::EWX_POWEROFF}, Word{"reboot", tk::EWX_REBOOT},
                              Word{"logoff", tk::EWX_LOGOFF}};

constexpr tk::DWORD kComputerNameChars = 15;

} // namespace

Action parseAction(std::string_view arguments) {
    Action action;
    for (const Word& word : kActions) {
        if (arguments.find(word.text) != std::string_view::npos) {
            action.flags = word.flag;
            action.found = true;
            break;
        }
    }
    // "forceifhung" holds "force", so it is looked for first and excludes the other.
    if (arguments.find("forceifhung") != std::string_view::npos) {
        action.flags |= tk::EWX_FORCEIFHUNG;
    } else if (arguments.find("force") != std::string_view::npos) {
        action.flags |= tk::EWX_FORCE;
    }
    return action;
}

void powerActionTest(std::string_view arguments, tk::OSVERSIONINFOA& version) {
    const Action action = parseAction(arguments);
    if (!action.found) {
        return;
    }
    if (IsWinNT(version) == tk::kTrue) {
        EnableShutdownPrivilege();
    }
    tk::system().ExitWindowsEx(action.flags, 0);
    tk::App::endNow();
}

tk::Bool16 IsWinNT(tk::OSVERSIONINFOA& version) {
    version.dwOSVersionInfoSize = sizeof(tk::OSVERSIONINFOA);
    tk::system().GetVersionExA(&version);
    return version.dwPlatformId == tk::VER_PLATFORM_WIN32_NT ? tk::kTrue : tk::kFalse;
}

std::string GetMachineName() {
    tk::System& sys = tk::system();
    std::array<char, kComputerNameChars + 1> buffer{};
    tk::DWORD size = kComputerNameChars + 1;
    sys.GetComputerNameA(buffer.data(), &size);
    // The text up to the first NUL, or all fifteen characters when the buffer holds none.
    return sys.fromAnsi(std::string(buffer.data(), strnlen(buffer.data(), kComputerNameChars)));
}

void EnableShutdownPrivilege() {
    tk::System& sys = tk::system();
    const tk::HANDLE process = sys.GetCurrentProcess();
    tk::HANDLE token = 0;
    sys.OpenProcessToken(process, tk::TOKEN_ADJUST_PRIVILEGES | tk::TOKEN_QUERY, &token);
    const std::string machine = sys.toAnsi(GetMachineName());
    tk::LUID luid{};
    sys.LookupPrivilegeValueA(machine.c_str(), "SeShutdownPrivilege", &luid);

    tk::TOKEN_PRIVILEGES2 newState{};
    newState.PrivilegeCount = 1;
    newState.Privileges[0].Attributes = tk::SE_PRIVILEGE_ENABLED;
    std::memcpy(&newState.Privileges[0].Luid, &luid, sizeof luid);
    tk::TOKEN_PRIVILEGES2 previousState{};
    tk::DWORD returnLength = 4;
    const tk::DWORD bufferLength = 4 + 12 * newState.PrivilegeCount;
    // The token stays open: the program ends right after the action is asked for.
    sys.AdjustTokenPrivileges(token, 0, &newState, bufferLength, &previousState, &returnLength);
}

} // namespace power
