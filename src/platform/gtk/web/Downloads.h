#pragma once

// The browsers' downloads: every download of the shared web context (an attachment, or an
// answer of a type a view cannot show, see DownloadPolicy.h) is saved into the Downloads folder
// under the server's suggested name made safe, beside any file already there (DownloadFile),
// and ends with a notice to the agent (DownloadNotices) and one line of the support log.
//
// Contract: UI thread. The platform makes it with its first browser and destroys it before its
// notifications; downloads still running then are cancelled and leave nothing behind.

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/web/DownloadFile.h"
#include "platform/gtk/web/DownloadNotices.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <webkit2/webkit2.h>

namespace platform::gtk {

class Downloads {
public:
    Downloads(WebKitWebContext* context, DesktopNotifications& notifications,
              DownloadNotices::Log log);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // The address as the support log names it: without the user name and password, the query
    // and the fragment; a data: address by its scheme alone, since the rest is its content.
    static std::string addressForLog(const std::string& uri);

private:
    struct Transfer {
        Downloads* owner;
        GObjectPtr<WebKitDownload> download;
        std::string address;                // for the log
        std::string folder;                 // where it is saved
        std::string name;                   // the suggested name made safe
        std::unique_ptr<DownloadFile> file; // from the moment its name is known
        std::optional<std::string> failure;
    };

    static void onStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static gboolean onDecideDestination(WebKitDownload* download, gchar* suggested,
                                        gpointer transfer);
    static void onFailed(WebKitDownload* download, GError* error, gpointer transfer);
    static void onFinished(WebKitDownload* download, gpointer transfer);
    void finish(Transfer& transfer);

    WebKitWebContext* m_context;
    DownloadNotices m_notices;
    DownloadNotices::Log m_log;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

} // namespace platform::gtk
