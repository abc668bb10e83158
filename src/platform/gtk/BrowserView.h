#pragma once

// The web browser control: a WebKitWebView in the shared web context, placed in its window's
// client area at the bounds given. The bounds may run past the client area, as the login
// window's browser does; the client area cuts it off there.

#include "OwnedWidget.h"
#include "toolkit/Native.h"

#include <gtk/gtk.h>

namespace platform::gtk {

class BrowserView final : public toolkit::NativeBrowser {
public:
    BrowserView(GtkLayout* clientArea, const toolkit::PixelRect& bounds);

    void navigate(const std::string& url) override;
    std::string locationName() const override;

private:
    OwnedWidget m_view;
};

} // namespace platform::gtk
