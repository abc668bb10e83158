#pragma once

// Where and when, on Windows, for the support log (platform/common/LogFile.h): the file in the
// user's local application data folder, where support looks for a program's own files that do
// not roam with the profile, and the local time of the moment with its offset from UTC.

#include "WinApi.h"
#include "platform/common/LogFile.h"

#include <string>

namespace platform::win32 {

// <local application data>\Orvanekf\Orvanekf.log, the folder as the shell's known-folder call
// gives it (environment variables can be changed by anyone who starts the client), in UTF-8; an
// empty path when the shell names no such folder.
std::string supportLogFile();

platform::common::LocalTime localNow();

// The system the client runs on, for the log's line of the platform.
std::string platformLine();

} // namespace platform::win32
