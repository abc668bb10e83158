#pragma once

// Scripts of the client's own in a frame's document, run by the extension (FramesExtension) as
// the frame's window object is made, before any script of the frame's page.
//
// Contract: the web process's main thread, inside WebKit's window-object-cleared for the page's
// own script world. Nothing here holds the frame past the call; what the scripts keep, the
// frame's documents keep, and it goes with them.

#include <webkit2/webkit-web-extension.h>

namespace platform::gtk::webprocess {

// A world of the client's own, which the pages' scripts cannot reach; made once.
WebKitScriptWorld* clientWorld();

// Tells the page's view of the agent's clicks on links that navigate this frame (FrameLinks).
void watchFrameLinks(WebKitWebExtension* extension, WebKitWebPage* page, WebKitFrame* frame);

// A frame of another site than the top's plays no sound without the agent's click in it.
void guardFrameSound(WebKitFrame* frame);

// Runs a script in the frame's context of the world; an exception it throws is written to
// standard error, as the web process's other complaints are.
void runInFrame(WebKitFrame* frame, WebKitScriptWorld* world, const char* script);

} // namespace platform::gtk::webprocess
