#pragma once

// Which of the agent's clicks on links navigate a frame rather than the whole page. WebKit asks
// its decide-policy for a frame's navigation as it asks for the main frame's, and says nothing
// of the frame; the client routes only what replaces a window's page, so a frame must say so
// itself. The client's web process extension (platform/gtk/webprocess) watches every frame but
// the top: on the agent's click (a trusted event, never one that a script dispatched) on a link
// that navigates the frame it is in, it tells the view the link's address before WebKit asks
// about the navigation (the same connection from the web process carries both, in order), and
// tells it again once the click is over, so that a click whose navigation never came is
// forgotten. The page's own scripts cannot send these messages: they come from the extension
// alone.
//
// A view holds one such word at a time: the next decision about a click of the agent's takes
// it, whatever the address.
//
// Contract: UI thread only. The view owns what it was told.

#include <string>
#include <webkit2/webkit2.h>

namespace platform::gtk {

// Lets the view hear its frames' word about links.
void listenToFrameLinks(WebKitWebView* view);

// For the view's decision about the agent's click on a link to url: true when a frame said that
// the click navigates that frame to url. What the frame said is spent either way.
bool takeFrameLinkClick(WebKitWebView* view, const std::string& url);

} // namespace platform::gtk
