/*
 * Grants a page's request only to the help desk's own site: notifications follow the alert
 * setting, autoplay is allowed, and other permissions are refused.
 */
#include "PagePermissions.h"

#include "common/SiteOrigin.h"

namespace console {

bool PagePermissions::granted(const std::string& origin, toolkit::Permission permission) const {
    if (!common::isHelpDeskSite(origin)) {
        return false;
    }
    switch (permission) {
    case toolkit::Permission::Notifications:
        return m_alerts.notify;
    case toolkit::Permission::Autoplay:
        return true;
    default:
        return false;
    }
}

} // namespace console
