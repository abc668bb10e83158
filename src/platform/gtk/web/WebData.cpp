#include "platform/gtk/web/WebData.h"

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/session/ProgramFolder.h"
#include "platform/gtk/web/SpellChecking.h"

#include <cstdio>

namespace platform::gtk {

namespace {

struct WebData {
    WebData() {
        const std::string folder = webDataFolder();
        // Cookies hold the agent's login: the folder is the user's alone.
        g_mkdir_with_parents(folder.c_str(), 0700);
        const std::string data = folder + "/web";
        const std::string cache = folder + "/cache";
        manager = adopt(webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
        context = adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
        cookies = webkit_website_data_manager_get_cookie_manager(manager.get());
        const std::string cookieFile = folder + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(cookies, cookieFile.c_str(),
                                                     WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        // The client's extension for the pages' frames (platform/gtk/webprocess), before the
        // context starts its web process.
        const std::string extensions = programFolder() + "/web-process";
        if (!g_file_test(extensions.c_str(), G_FILE_TEST_IS_DIR)) {
            // WebKit says nothing of a missing folder; a copy of the executable taken without it
            // works, but without the frames' rules.
            std::fprintf(stderr,
                         "Orvanekf: %s is missing: clicks in frames are routed as in their page, "
                         "and other sites' frames may play sound without a click\n",
                         extensions.c_str());
        }
        webkit_web_context_set_web_extensions_directory(context.get(), extensions.c_str());
        checkSpellingWhenIdle(context.get());
    }

    GObjectPtr<WebKitWebsiteDataManager> manager;
    GObjectPtr<WebKitWebContext> context;
    WebKitCookieManager* cookies = nullptr; // owned by the manager
};

WebData& webData() {
    // A function-local static is constructed once, on the first call, even when threads race for
    // it; both getters therefore see one fully built WebData.
    static WebData data;
    return data;
}

} // namespace

std::string webDataFolder() {
    return std::string(g_get_user_data_dir()) + "/Orvanekf";
}

WebKitWebContext* sharedWebContext() {
    return webData().context.get();
}

WebKitCookieManager* sharedCookieManager() {
    return webData().cookies;
}

} // namespace platform::gtk
