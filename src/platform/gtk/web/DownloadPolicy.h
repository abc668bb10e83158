#pragma once

// Which answers a view saves as a download rather than shows. WebKit saves an attachment
// (Content-Disposition: attachment) by itself, but drops a page's answer of a type it cannot
// show, with nothing said to the agent: a file the help desk sends as, say, application/zip
// without naming it an attachment. Such an answer, when it is the page itself (not a frame's or
// a part of the page), is saved instead. Everything else stays WebKit's own decision, and other
// handlers of the view's policy decisions (its navigations, its new windows) see them as before.
//
// Contract: UI thread; called once for each view when it is made.

#include <webkit2/webkit2.h>

namespace platform::gtk {

void downloadWhatCannotBeShown(WebKitWebView* view);

} // namespace platform::gtk
