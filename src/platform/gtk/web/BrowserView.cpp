#include "platform/gtk/web/BrowserView.h"

#include <webkit2/webkit2.h>

namespace platform::gtk {

BrowserView::BrowserView(RelatedViews& family, GtkLayout* clientArea,
                         const toolkit::PixelRect& bounds)
    : m_family(family), m_view(family.join(*this)) {
    GtkWidget* view = m_view.get();
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&BrowserView::onProcessTerminated),
                     this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&BrowserView::onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&BrowserView::onLoadFailed), this);
    gtk_widget_set_size_request(view, bounds.width, bounds.height);
    gtk_layout_put(clientArea, view, bounds.x, bounds.y);
    gtk_widget_show(view);
    // The page takes the keyboard as soon as the window is shown, so the agent can type the
    // login at once, as in the Windows browser that is first in the tab order.
    gtk_widget_grab_focus(view);
}

BrowserView::~BrowserView() {
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    m_family.leave(*this);
}

void BrowserView::navigate(const std::string& url) {
    m_lastAddress = url;
    m_ownPage.reset();
    m_family.load(*this, [this, url] { webkit_web_view_load_uri(webView(), url.c_str()); });
}

void BrowserView::showHtml(const std::string& html) {
    m_ownPage = html;
    // Without a base address the page is about:blank's, which may load nothing from the network
    // or the disk: the client's own pages need neither.
    m_family.load(*this,
                  [this, html] { webkit_web_view_load_html(webView(), html.c_str(), nullptr); });
}

std::string BrowserView::locationName() const {
    const gchar* title = webkit_web_view_get_title(webView());
    return title ? title : "";
}

void BrowserView::onProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                      gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    browser->m_family.processEnded(*browser, reason);
}

void BrowserView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        auto* browser = static_cast<BrowserView*>(self);
        browser->m_family.loadCommitted(*browser);
    }
}

gboolean BrowserView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                   gpointer self) {
    // A load that a newer load of the same view replaced ends as cancelled; the newer one is
    // still on its way.
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        auto* browser = static_cast<BrowserView*>(self);
        browser->m_family.loadFailed(*browser);
    }
    return FALSE;
}

void BrowserView::loadPageAgain() {
    // A page of the client's own has no address to ask for again (it is about:blank's, which
    // would come back empty): its text is shown again.
    if (m_ownPage) {
        const std::string page = *m_ownPage;
        showHtml(page);
        return;
    }
    // The page's address is asked for afresh rather than reloaded: a reload of a page that a
    // form's post brought (the login page after a wrong password) would post the form again.
    // A view whose first page never arrived goes back to the address it was sent to.
    const gchar* current = webkit_web_view_get_uri(webView());
    const std::string address = current && *current ? current : m_lastAddress;
    if (!address.empty()) {
        m_family.load(*this,
                      [this, address] { webkit_web_view_load_uri(webView(), address.c_str()); });
    }
}

} // namespace platform::gtk
