#include "platform/gtk/web/BrowserView.h"

#include "platform/gtk/web/BrowserKeyMap.h"
#include "platform/gtk/web/PageRequests.h"
#include "toolkit/Zoom.h"

#include <cmath>
#include <utility>
#include <webkit2/webkit2.h>

namespace platform::gtk {

namespace {

// Where a view keeps its browser, for what reaches the view after the browser may be gone.
constexpr char kBrowserKey[] = "orvanekf-browser";

// What the agent is told of a failed load. WebKit hands on the network library's errors as
// they are (GIO's and the resolver's), and its own for the rest.
toolkit::LoadError loadErrorOf(const GError* error) {
    if (error->domain == G_RESOLVER_ERROR) {
        return toolkit::LoadError::NameNotResolved;
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return toolkit::LoadError::TimedOut;
    }
    if (error->domain == G_TLS_ERROR) {
        return toolkit::LoadError::CertificateUntrusted;
    }
    if (error->domain == G_IO_ERROR ||
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_TRANSPORT)) {
        return toolkit::LoadError::CannotConnect;
    }
    return toolkit::LoadError::Other;
}

// Failures that are no failure of the page: a load that a newer load of the same view replaced
// (the newer one is on its way), an answer that goes to a download or that the client's policy
// stopped, and a load that a plug-in takes over.
bool endsQuietly(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR;
}

// The first HTTP status that is an error rather than a page.
constexpr guint kFirstErrorStatus = 400;

} // namespace

BrowserView::BrowserView(RelatedViews& family, GtkLayout* clientArea,
                         const toolkit::PixelRect& bounds)
    : m_family(family), m_clientArea(clientArea), m_view(family.join(*this)),
      m_findBar(clientArea, WEBKIT_WEB_VIEW(m_view.get()), bounds.x + bounds.width, bounds.y),
      m_print(WEBKIT_WEB_VIEW(m_view.get())) {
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
    g_signal_connect(view, "key-press-event", G_CALLBACK(&BrowserView::onKeyPress), this);
    gtk_widget_add_events(view, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(view, "scroll-event", G_CALLBACK(&BrowserView::onScroll), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(&BrowserView::onTlsFailed),
                     this);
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

void BrowserView::setBounds(const toolkit::PixelRect& bounds) {
    gtk_layout_move(m_clientArea, m_view.get(), bounds.x, bounds.y);
    gtk_widget_set_size_request(m_view.get(), bounds.width, bounds.height);
    m_findBar.place(bounds.x + bounds.width, bounds.y);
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
        browser->committed();
    }
}

void BrowserView::committed() {
    if (!m_events) {
        return;
    }
    // A page of the client's own is not a page from an address. Its commit may come after a
    // navigate() that follows it at once, so it is known by its address too: without a base
    // address it is about:blank's, which no help desk serves.
    const gchar* uri = webkit_web_view_get_uri(webView());
    std::string url = uri ? uri : "";
    if (m_ownPage || url == "about:blank") {
        return;
    }
    WebKitWebResource* main = webkit_web_view_get_main_resource(webView());
    WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
    const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
    if (status >= kFirstErrorStatus) {
        raiseSoon([url, status](toolkit::BrowserEvents& events) {
            events.NavigateError({url, toolkit::LoadError::ErrorAnswer, static_cast<int>(status)});
        });
        return;
    }
    raiseSoon([url](toolkit::BrowserEvents& events) { events.NavigateComplete2(url); });
}

gboolean BrowserView::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    // A load that a newer load replaced ends as cancelled; the newer one is still on its way, and
    // the family waits for that one.
    if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        browser->m_family.loadFailed(*browser);
    }
    if (!browser->m_events || endsQuietly(error)) {
        return FALSE;
    }
    const toolkit::LoadFailure failure{uri ? uri : "", loadErrorOf(error), 0};
    browser->raiseSoon(
        [failure](toolkit::BrowserEvents& events) { events.NavigateError(failure); });
    // The client shows its own page; WebKit's would only flash before it.
    return TRUE;
}

gboolean BrowserView::onTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                  GTlsCertificateFlags, gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    if (!browser->m_events) {
        // WebKit goes on to load-failed and its own page.
        return FALSE;
    }
    // No exception is ever made for the certificate: the load ends here, and load-failed does
    // not follow a handled TLS failure.
    browser->m_family.loadFailed(*browser);
    const toolkit::LoadFailure failure{uri ? uri : "", toolkit::LoadError::CertificateUntrusted, 0};
    browser->raiseSoon(
        [failure](toolkit::BrowserEvents& events) { events.NavigateError(failure); });
    return TRUE;
}

void BrowserView::raiseSoon(std::function<void(toolkit::BrowserEvents&)> event) {
    m_raised.push_back(std::move(event));
    if (!m_raise) {
        m_raise = SourceId(g_idle_add(&BrowserView::onRaiseEvent, this));
    }
}

gboolean BrowserView::onRaiseEvent(gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    auto event = std::move(browser->m_raised.front());
    browser->m_raised.pop_front();
    const bool more = !browser->m_raised.empty();
    if (!more) {
        browser->m_raise.release();
    }
    toolkit::BrowserEvents* events = browser->m_events;
    // Last: the handler may destroy the view with its window, which removes this source.
    if (events) {
        event(*events);
    }
    return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void BrowserView::setZoom(int percent) {
    webkit_web_view_set_zoom_level(webView(), percent / 100.0);
}

int BrowserView::zoom() const {
    return static_cast<int>(std::lround(webkit_web_view_get_zoom_level(webView()) * 100.0));
}

gboolean BrowserView::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    const std::optional<toolkit::BrowserKey> key = browserKeyOf(*event);
    return key && static_cast<BrowserView*>(self)->browserKey(*key);
}

gboolean BrowserView::onScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    auto* browser = static_cast<BrowserView*>(self);
    if (const std::optional<toolkit::BrowserKey> key = browserKeyOf(*event, browser->m_wheel)) {
        browser->browserKey(*key);
    }
    // With Ctrl held the wheel zooms, and never scrolls the page as well.
    return zoomsWithWheel(*event);
}

bool BrowserView::browserKey(toolkit::BrowserKey key) {
    using toolkit::BrowserKey;
    // The client did it (a reload of a failed page), or the window does not have the key:
    // either way it is used up here.
    if (m_events && !m_events->browserKeyPressed(key)) {
        return true;
    }
    switch (key) {
    case BrowserKey::Reload:
        if (m_ownPage) {
            const std::string page = *m_ownPage;
            showHtml(page);
        } else {
            webkit_web_view_reload(webView());
        }
        break;
    case BrowserKey::Find:
        m_findBar.open();
        break;
    case BrowserKey::ZoomIn:
        zoomBy(toolkit::zoomedIn(zoom()));
        break;
    case BrowserKey::ZoomOut:
        zoomBy(toolkit::zoomedOut(zoom()));
        break;
    case BrowserKey::ZoomNormal:
        zoomBy(toolkit::kZoomNormal);
        break;
    case BrowserKey::Print:
        m_print.open();
        break;
    case BrowserKey::Back:
        webkit_web_view_go_back(webView());
        break;
    case BrowserKey::Forward:
        webkit_web_view_go_forward(webView());
        break;
    }
    return true;
}

void BrowserView::zoomBy(int percent) {
    if (percent == zoom()) {
        return;
    }
    setZoom(percent);
    if (m_events) {
        m_events->zoomChanged(percent);
    }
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

gboolean BrowserView::onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
    return decideNavigation(view, decision, type, static_cast<BrowserView*>(self)->m_events);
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
