#include "platform/gtk/web/FrameLinks.h"

#include <optional>
#include <utility>

namespace platform::gtk {

namespace {

// The script world of the client's own scripts, and the name its frames' messages come by.
constexpr char kWorld[] = "orvanekf";
constexpr char kHandler[] = "frameLink";

// In every frame but the top. The listener is the first of the capture phase at the frame's
// window (it is added before any script of the page runs), so the page can neither hide a click
// from it nor add one: only the browser's own events are trusted. A link without a target or
// with "_self" (its own or the document's base target) navigates the frame it is in; any other
// target may be the top or another frame, and is left to the routing. The second message comes
// from a task after the click's own, by when the click's navigation has been asked about.
constexpr char kScript[] = R"js((() => {
    if (window.top === window) {
        return;
    }
    const handler = window.webkit.messageHandlers.frameLink;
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
        handler.postMessage({click: link.href, id: id});
        setTimeout(() => handler.postMessage({done: id}), 0);
    }, true);
})();)js";

struct FrameClick {
    std::string url;
    std::string id;
};

// What a view's frames said, kept on its content manager.
struct FrameWord {
    std::optional<FrameClick> click;
};

constexpr char kWordKey[] = "orvanekf-frame-word";

// A string property of a message, or nothing where it has none of that kind.
std::optional<std::string> stringProperty(JSCValue* message, const char* name) {
    if (!jsc_value_object_has_property(message, name)) {
        return std::nullopt;
    }
    GObjectPtr<JSCValue> value = adopt(jsc_value_object_get_property(message, name));
    if (!jsc_value_is_string(value.get())) {
        return std::nullopt;
    }
    GCharPtr text(jsc_value_to_string(value.get()));
    return std::string(text ? text.get() : "");
}

void onMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* word = static_cast<FrameWord*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_object(message)) {
        return;
    }
    const std::optional<std::string> id = stringProperty(message, "id");
    const std::optional<std::string> click = stringProperty(message, "click");
    if (click && id) {
        word->click = FrameClick{*click, *id};
        return;
    }
    const std::optional<std::string> done = stringProperty(message, "done");
    if (done && word->click && word->click->id == *done) {
        word->click.reset();
    }
}

} // namespace

GObjectPtr<WebKitUserContentManager> makeFrameWatchingContentManager() {
    GObjectPtr<WebKitUserContentManager> manager = adopt(webkit_user_content_manager_new());
    auto* word = new FrameWord;
    g_object_set_data_full(G_OBJECT(manager.get()), kWordKey, word,
                           [](gpointer data) { delete static_cast<FrameWord*>(data); });
    g_signal_connect(manager.get(), (std::string("script-message-received::") + kHandler).c_str(),
                     G_CALLBACK(&onMessage), word);
    webkit_user_content_manager_register_script_message_handler_in_world(manager.get(), kHandler,
                                                                         kWorld);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager.get(), script);
    webkit_user_script_unref(script);
    return manager;
}

bool takeFrameLinkClick(WebKitWebView* view, const std::string& url) {
    auto* word = static_cast<FrameWord*>(
        g_object_get_data(G_OBJECT(webkit_web_view_get_user_content_manager(view)), kWordKey));
    if (!word) {
        return false;
    }
    const std::optional<FrameClick> click = std::exchange(word->click, std::nullopt);
    return click && click->url == url;
}

} // namespace platform::gtk
