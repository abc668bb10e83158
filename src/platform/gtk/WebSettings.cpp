#include "WebSettings.h"

namespace platform::gtk {

GObjectPtr<WebKitSettings> makeWebSettings() {
    GObjectPtr<WebKitSettings> settings = adopt(webkit_settings_new());
    // The client is always on, often on an office machine without a GPU of its own, and its
    // pages are plain forms and lists. Composited, accelerated drawing buys them nothing there,
    // yet it kept about 20 MiB more in the web process on the machines measured (bench/), so
    // the pages are drawn without it.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

} // namespace platform::gtk
