#pragma once

// Sound from frames of other sites only on the agent's click. WebKit takes the autoplay policy
// for a whole page from its top document (a policy given with a frame's navigation is ignored),
// so when the help desk's own page is let play its chime without a click, a frame of another
// site inside it may as well. Scripts of the client's own in every frame whose origin is not
// the top document's give such a frame the rule a browser gives a page: audible playback starts
// only while the frame has the agent's activation (a click or key in that frame, as
// navigator.userActivation tells it). The help desk's own frames are the top's origin and keep
// their sound; where the top is not the help desk's, WebKit's own rule already holds for every
// frame.
//
// Two scripts: one in the page's own script world, which refuses play() of any media element
// (one out of the document too) and starts Web Audio suspended; one in a world of the client's
// own, which the page's scripts cannot change, and which pauses every media element in the
// document that starts or turns its sound on without the agent. A page that works at it can
// still get around the first (from a realm the scripts do not reach); the second holds for the
// elements in its document.
//
// Contract: UI thread only; called once for each view's content manager, before its first load.

#include <webkit2/webkit2.h>

namespace platform::gtk {

void guardFrameSound(WebKitUserContentManager* manager);

} // namespace platform::gtk
