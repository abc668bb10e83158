#include "platform/gtk/web/PageRequests.h"

#include "platform/gtk/web/FrameLinks.h"

#include <set>
#include <vector>

namespace platform::gtk {

std::string originOfUri(const char* uri) {
    if (!uri || !*uri) {
        return {};
    }
    WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
    if (!origin) {
        return {};
    }
    gchar* text = webkit_security_origin_to_string(origin);
    std::string result = text ? text : "";
    g_free(text);
    webkit_security_origin_unref(origin);
    return result;
}

bool decideNavigation(WebKitWebView* view, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type, toolkit::BrowserEvents* events) {
    if (!events || type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return false;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string url = uri ? uri : "";
    // Only the agent's own click on a link is routed. A redirect keeps the gesture of the click
    // that started it, and a script that sets location from a click handler has one too; both
    // load as they always have, as do form posts and the page's own navigations. So does a link
    // that navigates the frame it is in: it replaces no page of the window's.
    const bool agentsClick = webkit_navigation_action_get_navigation_type(action) ==
                                 WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                             webkit_navigation_action_is_user_gesture(action) &&
                             !webkit_navigation_action_is_redirect(action);
    if (agentsClick && !takeFrameLinkClick(view, url) && !events->BeforeNavigate2(url, false)) {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    // WebKit keeps the policy of the top document's navigation for the whole page and ignores one
    // given with a frame's: a frame of another site inside the help desk's page would play with
    // the page's grant, but for the web process extension's scripts in it (webprocess/).
    if (events->permissionRequested(originOfUri(uri), toolkit::Permission::Autoplay)) {
        WebKitWebsitePolicies* policies =
            webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
        webkit_policy_decision_use_with_policies(decision, policies);
        g_object_unref(policies);
        return true;
    }
    return false;
}

namespace {

toolkit::Permission permissionOf(WebKitPermissionRequest* request) {
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        return toolkit::Permission::Notifications;
    }
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        return toolkit::Permission::Geolocation;
    }
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media)) {
            return toolkit::Permission::Screen;
        }
        if (webkit_user_media_permission_is_for_video_device(media)) {
            return toolkit::Permission::Camera;
        }
        if (webkit_user_media_permission_is_for_audio_device(media)) {
            return toolkit::Permission::Microphone;
        }
    }
    return toolkit::Permission::Other;
}

} // namespace

void answerPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                      toolkit::BrowserEvents* events) {
    const std::string origin = originOfUri(webkit_web_view_get_uri(view));
    if (events && events->permissionRequested(origin, permissionOf(request))) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
}

bool answerPermissionQuery(WebKitPermissionStateQuery* query, toolkit::BrowserEvents* events) {
    const char* name = webkit_permission_state_query_get_name(query);
    if (!name || g_strcmp0(name, "notifications") != 0) {
        return false;
    }
    WebKitSecurityOrigin* queried = webkit_permission_state_query_get_security_origin(query);
    gchar* text = queried ? webkit_security_origin_to_string(queried) : nullptr;
    const std::string origin = text ? text : "";
    g_free(text);
    const bool granted =
        events && events->permissionRequested(origin, toolkit::Permission::Notifications);
    webkit_permission_state_query_finish(query, granted ? WEBKIT_PERMISSION_STATE_GRANTED
                                                        : WEBKIT_PERMISSION_STATE_DENIED);
    return true;
}

void grantNotifications(WebKitWebView* view, const std::string& uri,
                        toolkit::BrowserEvents* events) {
    const std::string origin = originOfUri(uri.c_str());
    if (!events || origin.empty() ||
        !events->permissionRequested(origin, toolkit::Permission::Notifications)) {
        return;
    }
    // One list for the web context, which every view of the family shares.
    static std::set<std::string> granted;
    if (!granted.insert(origin).second) {
        return;
    }
    GList* allowed = nullptr;
    for (const std::string& each : granted) {
        allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(each.c_str()));
    }
    webkit_web_context_initialize_notification_permissions(webkit_web_view_get_context(view),
                                                           allowed, nullptr);
    g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

void trimContextMenu(WebKitContextMenu* menu) {
    std::vector<WebKitContextMenuItem*> gone;
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        switch (webkit_context_menu_item_get_stock_action(entry)) {
        // Opening a link in place bypasses the routing of the agent's clicks; a frame, picture
        // or film opened in a new window is no page of the help desk's to keep.
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
            gone.push_back(entry);
            break;
        default:
            break;
        }
    }
    for (WebKitContextMenuItem* entry : gone) {
        webkit_context_menu_remove(menu, entry);
    }
}

} // namespace platform::gtk
