#pragma once

// The start-up module's shared variables. Start-up gives them their values; they live until
// the program ends.

#include "AlertSettings.h"
#include "ServerAddress.h"
#include "Settings.h"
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
    // The help desk's address as the settings files give it, and checked; read once, before
    // the login window loads. A setting that does not parse keeps the login page from loading.
    common::ServerSetting serverSetting;
    common::ParsedAddress server;
    // The settings file's [Alerts], read once, before the login window loads.
    common::AlertSettings alerts;
    // The version record of the power-action test, zero before its first use.
    toolkit::OSVERSIONINFOA version{};
};

} // namespace common
