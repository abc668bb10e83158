#include "platform/gtk/web/WebSettings.h"

namespace platform::gtk {

GObjectPtr<WebKitSettings> makeWebSettings() {
    GObjectPtr<WebKitSettings> settings = adopt(webkit_settings_new());
    // The client is always on, often on an office machine without a GPU of its own, and its
    // pages are plain forms and lists. This WebKitGTK accelerates (composites) every page by
    // default, which buys these pages nothing and kept about 20 MiB more in the web process
    // on the machine measured (bench/), so the pages are drawn without it. The cache model,
    // WebKit's memory-pressure settings and switching off features the pages never use
    // (WebGL, WebAudio, media stream) were measured too and gave nothing: they stay at
    // WebKit's defaults.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    return settings;
}

} // namespace platform::gtk
