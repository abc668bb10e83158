/*
 * Hooks a view's policy signal and turns a main-frame response that WebKit cannot display into a
 * download; each other decision gets FALSE, which passes it on to later handlers and WebKit's
 * default.
 */
#include "platform/gtk/web/DownloadPolicy.h"

namespace platform::gtk {

namespace {

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        webkit_response_policy_decision_is_mime_type_supported(response)) {
        return FALSE;
    }
    // Returning TRUE ends the emission, so no later handler decides this response a second time.
    webkit_policy_decision_download(decision);
    return TRUE;
}

} // namespace

void downloadWhatCannotBeShown(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(&onDecidePolicy), nullptr);
}

} // namespace platform::gtk
