#pragma once

// The web browser control: a WebKitWebView of the platform's family of related views (one web
// process for all of them), placed in its window's client area at the bounds given. The bounds
// may run past the client area, as the login window's browser does; the client area cuts it
// off there.
//
// Its loads go through the family, which may hold one back until the family's web process runs;
// when that process ends, the view loads its current page again (see RelatedViews).
//
// What the page asks goes to the client's events (BrowserEvents.h; the decisions themselves in
// PageRequests). A new window that the agent's click asks for is a view related to this one,
// which WebKit starts loading at once: it waits, out of any window, until WebKit says it is
// ready to show and has given the window's size, and is then offered to the family for the
// browser that NewWindow3 makes (the next BrowserView to join takes it).

#include "platform/gtk/ui/OwnedWidget.h"
#include "platform/gtk/web/RelatedViews.h"
#include "toolkit/Native.h"

#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace platform::gtk {

class BrowserView final : public toolkit::NativeBrowser, private RelatedViews::Member {
public:
    BrowserView(RelatedViews& family, GtkLayout* clientArea, const toolkit::PixelRect& bounds);
    ~BrowserView() override;
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    void navigate(const std::string& url) override;
    void showHtml(const std::string& html) override;
    std::string locationName() const override;
    void setEvents(toolkit::BrowserEvents* events) override { m_events = events; }

private:
    static void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    gpointer self);
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, gpointer self);
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static void onReadyToShow(WebKitWebView* opened, gpointer self);
    static void onClose(WebKitWebView* view, gpointer self);
    static void onTitle(GObject* view, GParamSpec* property, gpointer self);
    static gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                        gpointer self);
    static gboolean onQueryPermission(WebKitWebView* view, WebKitPermissionStateQuery* query,
                                      gpointer self);
    static gboolean onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                       gpointer self);
    static void onNotificationClicked(WebKitNotification* notification, gpointer self);
    static gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
    static void onMenuNewWindow(GSimpleAction* action, GVariant* parameter, gpointer view);
    // Gives the view waiting for its window to the client; drops it when the client has none.
    void openWaitingWindow();
    void loadPageAgain() override;
    WebKitWebView* webView() const { return WEBKIT_WEB_VIEW(m_view.get()); }

    RelatedViews& m_family;
    OwnedWidget m_view;
    std::string m_lastAddress; // the last address navigate() was given
    // The page of the client's own that showHtml() gave, while the view shows it.
    std::optional<std::string> m_ownPage;
    toolkit::BrowserEvents* m_events = nullptr;
    // The view of a new window that waits for WebKit's ready-to-show, and the address it asked.
    OwnedWidget m_waiting;
    std::string m_waitingAddress;
    // The agent chose the context menu's "open link in new window", whose request for a window
    // WebKit does not mark as the agent's (the menu is gone by then); the next one is taken as
    // such.
    bool m_menuChoice = false;
};

} // namespace platform::gtk
