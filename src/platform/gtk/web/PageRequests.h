#pragma once

// What a view's page asks that the client decides through its BrowserEvents: the agent's clicks
// (decide-policy), the permissions (permission-request, query-permission-state), and the context
// menu, which keeps the agent's everyday items and no developer's. A view without events gives
// WebKit's own answers, except that every permission is refused.
//
// Contract: UI thread only, from the view's own signals; the events object outlives the call.

#include "toolkit/BrowserEvents.h"

#include <string>
#include <webkit2/webkit2.h>

namespace platform::gtk {

// scheme://host[:port] of an address, as WebKit names origins; "" for an address without one.
std::string originOfUri(const char* uri);

// decide-policy: a link the agent clicked to load in place of the view's page is asked about
// (BeforeNavigate2), one that navigates a frame is not (FrameLinks), and each page's own sound
// without a click is the events' to allow (Permission::Autoplay). True when the decision was
// taken here.
bool decideNavigation(WebKitWebView* view, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type, toolkit::BrowserEvents* events);

// permission-request: every request is answered here; the origin is the view's page's (WebKit
// itself refuses notifications to a frame of another origin).
void answerPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                      toolkit::BrowserEvents* events);
// query-permission-state for notifications, so that Notification.permission tells the page
// what a request would get; true when answered.
bool answerPermissionQuery(WebKitPermissionStateQuery* query, toolkit::BrowserEvents* events);

// Before the client sends a view to an address: where the events grant that address's origin
// notifications, the page is given them before it asks. WebKit refuses a
// Notification.requestPermission() that no click of the agent's made without asking anyone, so
// a grant on request alone would never reach a page that asks at load. The grant goes into the
// web context's list, which every view of the family shares and its web process reads when it
// starts.
void grantNotifications(WebKitWebView* view, const std::string& uri,
                        toolkit::BrowserEvents* events);

// context-menu: the items that open a link, frame or picture in place of the page or where the
// client does not route it, and the inspector's, go.
void trimContextMenu(WebKitContextMenu* menu);

} // namespace platform::gtk
