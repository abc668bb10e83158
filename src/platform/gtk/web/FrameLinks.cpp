/*
 * Keeps a one-slot record on each view, filled and cleared by messages from the web process and
 * emptied by the navigation decision that reads it. listenToFrameLinks must come first: without
 * the record takeFrameLinkClick answers false, and decideNavigation goes on to ask
 * BeforeNavigate2.
 */
#include "platform/gtk/web/FrameLinks.h"

#include "platform/gtk/webprocess/FrameMessages.h"

#include <optional>
#include <utility>

namespace platform::gtk {

namespace {

struct FrameClick {
    std::string url;
    std::string id;
};

// What a view's frames said, kept on the view.
struct FrameWord {
    std::optional<FrameClick> click;
};

constexpr char kWordKey[] = "orvanekf-frame-word";

gboolean onMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* word = static_cast<FrameWord*>(data);
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (g_strcmp0(name, webprocess::kFrameLinkClicked) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) {
        const char* url = nullptr;
        const char* id = nullptr;
        // The &s format borrows both strings from the message's variant; FrameClick copies them,
        // and a newer click replaces one still waiting.
        g_variant_get(parameters, "(&s&s)", &url, &id);
        word->click = FrameClick{url, id};
        return TRUE;
    }
    if (g_strcmp0(name, webprocess::kFrameLinkDone) == 0 && parameters &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        // The ids must match: if click 2 has replaced click 1, the late end of click 1 leaves
        // click 2 in place.
        if (word->click && word->click->id == g_variant_get_string(parameters, nullptr)) {
            word->click.reset();
        }
        return TRUE;
    }
    return FALSE;
}

} // namespace

void listenToFrameLinks(WebKitWebView* view) {
    auto* word = new FrameWord;
    // The view frees the record with itself. Call this once per view, since setting the key again
    // frees the record the earlier handler points to.
    g_object_set_data_full(G_OBJECT(view), kWordKey, word,
                           [](gpointer data) { delete static_cast<FrameWord*>(data); });
    g_signal_connect(view, "user-message-received", G_CALLBACK(&onMessage), word);
}

bool takeFrameLinkClick(WebKitWebView* view, const std::string& url) {
    auto* word = static_cast<FrameWord*>(g_object_get_data(G_OBJECT(view), kWordKey));
    if (!word) {
        return false;
    }
    const std::optional<FrameClick> click = std::exchange(word->click, std::nullopt);
    return click && click->url == url;
}

} // namespace platform::gtk
