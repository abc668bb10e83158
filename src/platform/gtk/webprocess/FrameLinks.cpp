#include "FrameMessages.h"
#include "FrameScripts.h"

#include <string>

namespace platform::gtk::webprocess {

namespace {

// In the client's world of a frame. The listener is the first of the capture phase at the
// frame's window (it is added before any script of the page runs), so the page can neither hide a
// click from it nor add one: only the browser's own events are trusted. A link without a target
// or with "_self" (its own or the document's base target) navigates the frame it is in; any
// other target may be the top or another frame, and is left to the routing. The second word
// comes from a task after the click's own, by when the click's navigation has been asked about.
constexpr char kScript[] = R"js((() => {
    const tell = orvanekfTell;
    const documentId = String(Math.random());
    let clicks = 0;
    addEventListener('click', event => {
        if (!event.isTrusted || event.button !== 0 || !(event.target instanceof Element)) {
            return;
        }
        const link = event.target.closest('a[href], area[href]');
        if (!link || typeof link.href !== 'string') {
            return;
        }
        const base = document.querySelector('base[target]');
        const target = (link.getAttribute('target') ??
                        (base ? base.getAttribute('target') : '')).trim().toLowerCase();
        if (target !== '' && target !== '_self') {
            return;
        }
        const id = documentId + ' ' + ++clicks;
        tell('click', link.href, id);
        setTimeout(() => tell('done', '', id), 0);
    }, true);
})();)js";

// Whom the frame's word goes to: the page by its id, which outlives neither the page nor the
// frame's documents, so a word from a document of a page that has gone finds no page.
struct PageRef {
    WebKitWebExtension* extension;
    guint64 page;
};

void send(const PageRef& ref, WebKitUserMessage* message) {
    if (WebKitWebPage* page = webkit_web_extension_get_page(ref.extension, ref.page)) {
        webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    } else {
        g_object_ref_sink(message);
        g_object_unref(message);
    }
}

void onTell(const char* kind, const char* url, const char* id, gpointer data) {
    const auto& ref = *static_cast<const PageRef*>(data);
    const std::string what = kind ? kind : "";
    if (what == "click" && url && id) {
        send(ref, webkit_user_message_new(kFrameLinkClicked, g_variant_new("(ss)", url, id)));
    } else if (what == "done" && id) {
        send(ref, webkit_user_message_new(kFrameLinkDone, g_variant_new_string(id)));
    }
}

} // namespace

void watchFrameLinks(WebKitWebExtension* extension, WebKitWebPage* page, WebKitFrame* frame) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, clientWorld());
    if (!context) {
        return;
    }
    auto* ref = new PageRef{extension, webkit_web_page_get_id(page)};
    JSCValue* tell = jsc_value_new_function(
        context, "orvanekfTell", G_CALLBACK(&onTell), ref,
        [](gpointer data) { delete static_cast<PageRef*>(data); }, G_TYPE_NONE, 3, G_TYPE_STRING,
        G_TYPE_STRING, G_TYPE_STRING);
    jsc_context_set_value(context, "orvanekfTell", tell);
    g_object_unref(tell);
    g_object_unref(context);
    runInFrame(frame, clientWorld(), kScript);
}

} // namespace platform::gtk::webprocess
