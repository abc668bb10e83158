#pragma once

// Where and when, on Linux, for the support log (platform/common/LogFile.h): the file under the
// user's state folder, as the XDG base directories put what a program keeps between runs that
// is not worth a backup, and the local time of the moment with its offset.

#include "platform/common/LogFile.h"

#include <filesystem>

namespace platform::gtk {

// $XDG_STATE_HOME/orvanekf/orvanekf.log; ~/.local/state in place of a $XDG_STATE_HOME that is
// unset, empty or not absolute (which the base directories say to ignore).
std::filesystem::path supportLogFile();

platform::common::LocalTime localNow();

} // namespace platform::gtk
