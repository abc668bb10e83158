#pragma once

// The start-up module's shared variables. Start-up gives them their values; they live until
// the program ends.

#include "toolkit/Records.h"
#include "toolkit/Types.h"
#include "tray/TrayRecord.h"

#include <string>

namespace shell {

struct StartupModule {
    tray::TrayRecord traydata;
    // -1 from start-up on; the exit command clears it before it unloads the login window.
    tk::Bool16 hideonclose = tk::kFalse;
    // The full path of the settings file.
    std::string inifile;
    // The version record of the power-action test, zero before its first use.
    tk::OSVERSIONINFOA version{};
};

} // namespace shell
