#pragma once

// The start-up module's shared variables. Start-up gives them their values; they live until
// the program ends.

#include "TrayRecord.h"
#include "toolkit/Records.h"
#include "toolkit/Types.h"

#include <string>

namespace common {

struct StartupModule {
    common::TrayRecord traydata;
    // -1 from start-up on; the exit command clears it before it unloads the login window.
    toolkit::Bool16 hideonclose = toolkit::kFalse;
    // The full path of the settings file.
    std::string inifile;
    // The version record of the power-action test, zero before its first use.
    toolkit::OSVERSIONINFOA version{};
};

} // namespace common
