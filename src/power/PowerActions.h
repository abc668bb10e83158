#pragma once

// The command-line power switch: a command line that holds "shutdown", "poweroff", "reboot" or
// "logoff" (optionally "forceifhung" or "force") asks the system to end the session that way
// and ends the program without a window.

#include "toolkit/Records.h"
#include "toolkit/Types.h"

#include <string>
#include <string_view>

namespace power {

struct Action {
    bool found = false;
    toolkit::UINT flags = 0;
};

// The words of a command line, searched exactly and case-sensitively anywhere in it; the first
// action word of the table wins, and at most one modifier is added.
Action parseAction(std::string_view arguments);

// Performs the action that the arguments name and ends the program; returns when they name
// none.
void powerActionTest(std::string_view arguments, toolkit::OSVERSIONINFOA& version);

toolkit::Bool16 IsWinNT(toolkit::OSVERSIONINFOA& version);
std::string GetMachineName();
void EnableShutdownPrivilege();

} // namespace power
