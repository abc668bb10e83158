#pragma once

// What a page may do beyond showing itself. The help desk's own site may send the agent
// notifications without asking (unless [Alerts] Notify=0 keeps every notification away) and
// play its own sound without a click; every other origin, a frame of another site inside a help
// desk page included, may do neither. Location, camera, microphone and the screen are nobody's.

#include "common/AlertSettings.h"
#include "toolkit/BrowserEvents.h"

#include <string>

namespace console {

class PagePermissions {
public:
    // The settings are read at each request: they are the start-up module's, filled after the
    // windows are made.
    explicit PagePermissions(const common::AlertSettings& alerts) : m_alerts(alerts) {}

    bool granted(const std::string& origin, toolkit::Permission permission) const;

private:
    const common::AlertSettings& m_alerts;
};

} // namespace console
