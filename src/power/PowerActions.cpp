/*
 * Turns a command line into a request to end the Windows session. powerActionTest drives it:
 * parseAction picks the flags, IsWinNT fills the caller's version record, and on NT-type systems
 * EnableShutdownPrivilege runs before ExitWindowsEx, because Windows refuses a shutdown or restart
 * while that privilege is disabled in the process token. When the command line names no action,
 * control returns to the caller and nothing has been asked of the system.
 */
#include "PowerActions.h"

#include "toolkit/App.h"
#include "toolkit/Platform.h"

#include <array>
#include <cstring>

namespace power {

namespace {

struct Word {
    std::string_view text;
    toolkit::UINT flag;
};

// Table order decides, not the order on the command line: "logoff reboot" gives EWX_REBOOT,
// because "reboot" stands earlier here.
constexpr std::array kActions{
    Word{"shutdown", toolkit::EWX_SHUTDOWN}, Word{"poweroff", toolkit::EWX_POWEROFF},
    Word{"reboot", toolkit::EWX_REBOOT}, Word{"logoff", toolkit::EWX_LOGOFF}};

constexpr toolkit::DWORD kComputerNameChars = 15;

} // namespace

Action parseAction(std::string_view arguments) {
    Action action;
    for (const Word& word : kActions) {
        if (arguments.find(word.text) != std::string_view::npos) {
            action.flags = word.flag;
            // EWX_LOGOFF is 0 in Windows, so the flags alone could not tell a logoff from no match
            // at all.
            action.found = true;
            break;
        }
    }
    // "forceifhung" holds "force", so it is looked for first and excludes the other.
    if (arguments.find("forceifhung") != std::string_view::npos) {
        action.flags |= toolkit::EWX_FORCEIFHUNG;
    } else if (arguments.find("force") != std::string_view::npos) {
        action.flags |= toolkit::EWX_FORCE;
    }
    return action;
}

void powerActionTest(std::string_view arguments, toolkit::OSVERSIONINFOA& version) {
    const Action action = parseAction(arguments);
    if (!action.found) {
        return;
    }
    if (IsWinNT(version) == toolkit::kTrue) {
        EnableShutdownPrivilege();
    }
    toolkit::system().ExitWindowsEx(action.flags, 0);
    toolkit::App::endNow();
}

toolkit::Bool16 IsWinNT(toolkit::OSVERSIONINFOA& version) {
    // GetVersionExA reads this size to learn which record layout it was given, so it is set before
    // the call.
    version.dwOSVersionInfoSize = sizeof(toolkit::OSVERSIONINFOA);
    toolkit::system().GetVersionExA(&version);
    return version.dwPlatformId == toolkit::VER_PLATFORM_WIN32_NT ? toolkit::kTrue
                                                                  : toolkit::kFalse;
}

std::string GetMachineName() {
    toolkit::System& sys = toolkit::system();
    std::array<char, kComputerNameChars + 1> buffer{};
    // Goes in as the room in the buffer: fifteen characters and the NUL.
    toolkit::DWORD size = kComputerNameChars + 1;
    sys.GetComputerNameA(buffer.data(), &size);
    // The text up to the first NUL, or all fifteen characters when the buffer holds none.
    return sys.fromAnsi(std::string(buffer.data(), strnlen(buffer.data(), kComputerNameChars)));
}

void EnableShutdownPrivilege() {
    toolkit::System& sys = toolkit::system();
    const toolkit::HANDLE process = sys.GetCurrentProcess();
    toolkit::HANDLE token = 0;
    sys.OpenProcessToken(process, toolkit::TOKEN_ADJUST_PRIVILEGES | toolkit::TOKEN_QUERY, &token);
    const std::string machine = sys.toAnsi(GetMachineName());
    toolkit::LUID luid{};
    sys.LookupPrivilegeValueA(machine.c_str(), "SeShutdownPrivilege", &luid);

    toolkit::TOKEN_PRIVILEGES2 newState{};
    newState.PrivilegeCount = 1;
    newState.Privileges[0].Attributes = toolkit::SE_PRIVILEGE_ENABLED;
    std::memcpy(&newState.Privileges[0].Luid, &luid, sizeof luid);
    toolkit::TOKEN_PRIVILEGES2 previousState{};
    toolkit::DWORD returnLength = 4;
    // The count takes 4 bytes and a privilege entry 12 (an 8-byte LUID and 4 bytes of attributes),
    // so one entry gives 4 + 12 * 1 = 16.
    const toolkit::DWORD bufferLength = 4 + 12 * newState.PrivilegeCount;
    // The token stays open: the program ends right after the action is asked for.
    sys.AdjustTokenPrivileges(token, 0, &newState, bufferLength, &previousState, &returnLength);
}

} // namespace power
