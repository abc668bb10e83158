#include "platform/gtk/web/BrowserView.h"

#include "platform/gtk/web/PageRequests.h"

#include <utility>
#include <webkit2/webkit2.h>

namespace platform::gtk {

namespace {

// Where a view keeps its browser, for what reaches the view after the browser may be gone.
constexpr char kBrowserKey[] = "orvanekf-browser";

} // namespace

BrowserView::BrowserView(RelatedViews& family, GtkLayout* clientArea,
                         const toolkit::PixelRect& bounds)
    : m_family(family), m_view(family.join(*this)) {
    GtkWidget* view = m_view.get();
    g_object_set_data(G_OBJECT(view), kBrowserKey, this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(&BrowserView::onProcessTerminated),
                     this);
    g_signal_connect(view, "load-changed", G_CALLBACK(&BrowserView::onLoadChanged), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(&BrowserView::onLoadFailed), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&BrowserView::onDecidePolicy), this);
    g_signal_connect(view, "create", G_CALLBACK(&BrowserView::onCreate), this);
    g_signal_connect(view, "close", G_CALLBACK(&BrowserView::onClose), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(&BrowserView::onTitle), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(&BrowserView::onPermissionRequest),
                     this);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(&BrowserView::onQueryPermission),
                     this);
    g_signal_connect(view, "show-notification", G_CALLBACK(&BrowserView::onShowNotification), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(&BrowserView::onContextMenu), this);

    gtk_widget_set_size_request(view, bounds.width, bounds.height);
    gtk_layout_put(clientArea, view, bounds.x, bounds.y);
    gtk_widget_show(view);
    // The page takes the keyboard as soon as the window is shown, so the agent can type the
    // login at once, as in the Windows browser that is first in the tab order.
    gtk_widget_grab_focus(view);
}

BrowserView::~BrowserView() {
    g_object_set_data(G_OBJECT(m_view.get()), kBrowserKey, nullptr);
    g_signal_handlers_disconnect_by_data(m_view.get(), this);
    if (m_waiting.get()) {
        g_signal_handlers_disconnect_by_data(m_waiting.get(), this);
    }
    m_family.leave(*this);
}

void BrowserView::navigate(const std::string& url) {
    grantNotifications(webView(), url, m_events);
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

gboolean BrowserView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
    return decideNavigation(decision, type, static_cast<BrowserView*>(self)->m_events);
}

GtkWidget* BrowserView::onCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                 gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    // A window that a script opens by itself is dropped, as WebKit drops it without a handler;
    // so is a second one while the first still waits.
    const bool agents = webkit_navigation_action_is_user_gesture(action) ||
                        std::exchange(browser->m_menuChoice, false);
    if (!browser->m_events || !agents || browser->m_waiting.get()) {
        return nullptr;
    }
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    if (!browser->m_events->BeforeNavigate2(url, true)) {
        return nullptr;
    }
    browser->m_waiting = OwnedWidget(browser->m_family.relatedTo(view));
    browser->m_waitingAddress = url;
    g_signal_connect(browser->m_waiting.get(), "ready-to-show",
                     G_CALLBACK(&BrowserView::onReadyToShow), browser);
    return browser->m_waiting.get();
}

void BrowserView::onReadyToShow(WebKitWebView*, gpointer self) {
    static_cast<BrowserView*>(self)->openWaitingWindow();
}

void BrowserView::openWaitingWindow() {
    OwnedWidget waiting = std::move(m_waiting);
    g_signal_handlers_disconnect_by_data(waiting.get(), this);
    GdkRectangle geometry{};
    webkit_window_properties_get_geometry(
        webkit_web_view_get_window_properties(WEBKIT_WEB_VIEW(waiting.get())), &geometry);
    const toolkit::NewWindowRequest request{m_waitingAddress, geometry.width, geometry.height};
    m_family.offer(waiting.get());
    // The window the client makes for it takes the view, which its container then holds; our
    // own reference goes with `waiting`, destroying the view only where nobody took it.
    if (m_events) {
        m_events->NewWindow3(request);
    }
    if (!m_family.withdraw()) {
        g_object_unref(waiting.release());
    }
}

void BrowserView::onClose(WebKitWebView*, gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    if (browser->m_events) {
        // The handler may destroy this browser: nothing of it is touched afterwards.
        browser->m_events->WindowClosing();
    }
}

void BrowserView::onTitle(GObject*, GParamSpec*, gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    if (browser->m_events) {
        browser->m_events->TitleChange(browser->locationName());
    }
}

gboolean BrowserView::onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                          gpointer self) {
    answerPermission(view, request, static_cast<BrowserView*>(self)->m_events);
    return TRUE;
}

gboolean BrowserView::onQueryPermission(WebKitWebView*, WebKitPermissionStateQuery* query,
                                        gpointer self) {
    return answerPermissionQuery(query, static_cast<BrowserView*>(self)->m_events);
}

gboolean BrowserView::onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                         gpointer) {
    // WebKit's own handler sends it to the desktop's notification server; a click on it comes
    // back as the notification's "clicked". The connection ends with the view, so a click after
    // the window closed reaches nobody.
    g_signal_connect_object(notification, "clicked",
                            G_CALLBACK(&BrowserView::onNotificationClicked), view,
                            G_CONNECT_DEFAULT);
    return FALSE;
}

void BrowserView::onNotificationClicked(WebKitNotification*, gpointer view) {
    auto* browser = static_cast<BrowserView*>(g_object_get_data(G_OBJECT(view), kBrowserKey));
    if (browser && browser->m_events) {
        browser->m_events->NotificationClicked();
    }
}

gboolean BrowserView::onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer self) {
    static_cast<BrowserView*>(self)->m_menuChoice = false;
    trimContextMenu(menu);
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        GAction* action = webkit_context_menu_item_get_gaction(entry);
        if (webkit_context_menu_item_get_stock_action(entry) ==
                WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW &&
            G_IS_SIMPLE_ACTION(action)) {
            // The connection ends with the view; the browser is found through the view.
            g_signal_connect_object(action, "activate", G_CALLBACK(&BrowserView::onMenuNewWindow),
                                    view, G_CONNECT_DEFAULT);
        }
    }
    return FALSE;
}

void BrowserView::onMenuNewWindow(GSimpleAction*, GVariant*, gpointer view) {
    if (auto* browser = static_cast<BrowserView*>(g_object_get_data(G_OBJECT(view), kBrowserKey))) {
        browser->m_menuChoice = true;
    }
}

} // namespace platform::gtk
