// The client's web process extension: WebKit loads it into the web process that shows the
// client's pages (the web context names this file's folder) and calls the entry point below
// once, before the first page. It watches frames only: the top document of every page, the
// console's main page that reloads itself all day included, gets nothing of it but a test.

#include "FrameScripts.h"

#include <gmodule.h>

namespace platform::gtk::webprocess {

namespace {

void onWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                           gpointer extension) {
    if (webkit_frame_is_main_frame(frame)) {
        return;
    }
    watchFrameLinks(static_cast<WebKitWebExtension*>(extension), page, frame);
    guardFrameSound(frame);
}

} // namespace

void runInFrame(WebKitFrame* frame, WebKitScriptWorld* world, const char* script) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    if (!context) {
        return;
    }
    JSCValue* result = jsc_context_evaluate(context, script, -1);
    if (JSCException* exception = jsc_context_get_exception(context)) {
        g_printerr("Orvanekf: a frame's script failed: %s\n", jsc_exception_get_message(exception));
        jsc_context_clear_exception(context);
    }
    if (result) {
        g_object_unref(result);
    }
    g_object_unref(context);
}

WebKitScriptWorld* clientWorld() {
    static WebKitScriptWorld* const world = webkit_script_world_new_with_name("orvanekf");
    return world;
}

} // namespace platform::gtk::webprocess

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    using namespace platform::gtk::webprocess;
    // The client's world is made before the first page, and kept for the process. The page's
    // own world is cleared for every new document of every frame, before the page's scripts
    // run: that is when a frame is given the client's scripts.
    clientWorld();
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&onWindowObjectCleared), extension);
}
