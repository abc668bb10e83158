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
//
// A load that fails (WebKit's load-failed and load-failed-with-tls-errors signals, or a main
// page answered with an HTTP error) reaches the events object as NavigateError, a page that
// committed as NavigateComplete2. With an events object WebKit's own error page is not shown: the
// client shows a page of its own instead. The events are raised from an idle source, never
// inside WebKit's signal, so a handler may load a page or destroy the view.
//
// The keys a browser user expects (BrowserKeyMap.h) are the view's, where the events object lets
// them through: a reload, a find bar (FindBar), the zoom in the agents' browsers' steps, the
// system's print dialog (PrintDialog), back and forward.

#include "platform/gtk/SourceId.h"
#include "platform/gtk/ui/OwnedWidget.h"
#include "platform/gtk/web/FindBar.h"
#include "platform/gtk/web/PrintDialog.h"
#include "platform/gtk/web/RelatedViews.h"
#include "toolkit/Native.h"

#include <deque>
#include <functional>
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
    void setZoom(int percent) override;
    int zoom() const override;
    void setBounds(const toolkit::PixelRect& bounds) override;

    // For the platform's tests: the view, the find bar and the print dialog.
    GtkWidget* widget() const { return m_view.get(); }
    const FindBar& findBar() const { return m_findBar; }
    const PrintDialog& printDialog() const { return m_print; }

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
    static gboolean onTlsFailed(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, gpointer self);
    static gboolean onRaiseEvent(gpointer self);
    static gboolean onKeyPress(GtkWidget* view, GdkEventKey* event, gpointer self);
    static gboolean onScroll(GtkWidget* view, GdkEventScroll* event, gpointer self);
    // Does what the key asks where the events object lets it; true: the key is used up.
    bool browserKey(toolkit::BrowserKey key);
    void zoomBy(int percent);
    void committed();
    // Raises the event from an idle source, after those raised before it.
    void raiseSoon(std::function<void(toolkit::BrowserEvents&)> event);
    void loadPageAgain() override;
    WebKitWebView* webView() const { return WEBKIT_WEB_VIEW(m_view.get()); }

    RelatedViews& m_family;
    GtkLayout* m_clientArea;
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
    std::deque<std::function<void(toolkit::BrowserEvents&)>> m_raised;
    SourceId m_raise;
    FindBar m_findBar;
    PrintDialog m_print;
    double m_wheel = 0; // the wheel's travel with Ctrl held, short of a zoom step
};

} // namespace platform::gtk
