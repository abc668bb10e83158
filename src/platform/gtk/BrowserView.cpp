#include "BrowserView.h"

#include "WebData.h"

#include <webkit2/webkit2.h>

namespace platform::gtk {

BrowserView::BrowserView(GtkLayout* clientArea, const toolkit::PixelRect& bounds)
    : m_view(webkit_web_view_new_with_context(sharedWebContext())) {
    GtkWidget* view = m_view.get();
    gtk_widget_set_size_request(view, bounds.width, bounds.height);
    gtk_layout_put(clientArea, view, bounds.x, bounds.y);
    gtk_widget_show(view);
    // The page takes the keyboard as soon as the window is shown, so the agent can type the
    // login at once, as in the Windows browser that is first in the tab order.
    gtk_widget_grab_focus(view);
}

void BrowserView::navigate(const std::string& url) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view.get()), url.c_str());
}

std::string BrowserView::locationName() const {
    const gchar* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(m_view.get()));
    return title ? title : "";
}

} // namespace platform::gtk
