#pragma once

// The Linux end of the power actions: the system's login manager (org.freedesktop.login1 on the
// system bus) performs what ExitWindowsEx asks for on Windows. The call blocks for at most a
// few seconds, prints nothing and needs neither a display nor a GUI toolkit, because power mode
// ends the program right after it.

#include <cstdint>

namespace platform::gtk {

// Asks the system's login manager (org.freedesktop.login1 on the system bus) for the action
// that the ExitWindowsEx flags name; true when the login manager accepted the call.
//
// EWX_SHUTDOWN (1) and EWX_POWEROFF (8) power the machine off: a halted machine that stays
// switched on is not what a Linux user means by shutting down. EWX_REBOOT (2) reboots, and
// EWX_LOGOFF (0) ends the caller's own session. EWX_FORCE (4) and EWX_FORCEIFHUNG (16) ask the
// login manager to pass over inhibitor locks where it allows that. No request is interactive:
// the login manager's own policy decides, and a refusal, a missing login manager or a missing
// bus gives false.
bool requestSessionEnd(std::uint32_t exitWindowsFlags);

} // namespace platform::gtk
