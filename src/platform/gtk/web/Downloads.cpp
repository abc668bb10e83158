#include "platform/gtk/web/Downloads.h"

#include "platform/common/DownloadName.h"

#include <algorithm>
#include <cstring>

namespace platform::gtk {

namespace {

// Why a download failed, in words for the agent and the log. WebKit's own text for a file it
// could not write names the file's whole path, which the log leaves out, and the temporary
// file's name, which means nothing to the agent.
std::string reasonFor(const GError* error) {
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION)) {
        return "the file could not be written into the Downloads folder";
    }
    if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
        return "the download was cancelled";
    }
    return error ? error->message : "unknown error";
}

} // namespace

Downloads::Downloads(WebKitWebContext* context, DesktopNotifications& notifications,
                     DownloadNotices::Log log)
    : m_context(context), m_notices(notifications, log), m_log(std::move(log)) {
    g_signal_connect(m_context, "download-started", G_CALLBACK(&Downloads::onStarted), this);
}

Downloads::~Downloads() {
    g_signal_handlers_disconnect_by_data(m_context, this);
    for (const std::unique_ptr<Transfer>& transfer : m_transfers) {
        g_signal_handlers_disconnect_by_data(transfer->download.get(), transfer.get());
        webkit_download_cancel(transfer->download.get());
    }
    // Each transfer's temporary file goes with it.
}

std::string Downloads::addressForLog(const std::string& uri) {
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!parsed) {
        return "an address that does not parse";
    }
    const std::string scheme = g_uri_get_scheme(parsed);
    GCharPtr joined(scheme == "data"
                        ? g_strdup("data:")
                        : g_uri_join(G_URI_FLAGS_ENCODED, g_uri_get_scheme(parsed), nullptr,
                                     g_uri_get_host(parsed), g_uri_get_port(parsed),
                                     g_uri_get_path(parsed), nullptr, nullptr));
    g_uri_unref(parsed);
    return joined.get();
}

void Downloads::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    auto transfer = std::make_unique<Transfer>();
    transfer->owner = downloads;
    transfer->download = GObjectPtr<WebKitDownload>(WEBKIT_DOWNLOAD(g_object_ref(download)));
    transfer->address = addressForLog(uri ? uri : "");
    transfer->folder = downloadFolder();
    g_signal_connect(download, "decide-destination", G_CALLBACK(&Downloads::onDecideDestination),
                     transfer.get());
    g_signal_connect(download, "failed", G_CALLBACK(&Downloads::onFailed), transfer.get());
    g_signal_connect(download, "finished", G_CALLBACK(&Downloads::onFinished), transfer.get());
    downloads->m_transfers.push_back(std::move(transfer));
}

gboolean Downloads::onDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    transfer.name = platform::common::safeDownloadName(suggested ? suggested : "");
    transfer.file = std::make_unique<DownloadFile>(transfer.folder, transfer.name);
    if (transfer.file->temporaryPath().empty()) {
        transfer.failure = transfer.file->error();
        webkit_download_cancel(download);
        return TRUE;
    }
    // WebKit writes into the client's own temporary file, which it must be allowed to replace;
    // left to itself, it would save under the suggested name and empty a file of that name
    // that was there before.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, transfer.file->temporaryPath().c_str());
    return TRUE;
}

void Downloads::onFailed(WebKitDownload*, GError* error, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    if (!transfer.failure) {
        transfer.failure = reasonFor(error);
    }
}

void Downloads::onFinished(WebKitDownload*, gpointer data) {
    auto& transfer = *static_cast<Transfer*>(data);
    transfer.owner->finish(transfer);
}

void Downloads::finish(Transfer& transfer) {
    std::optional<std::string> saved;
    if (!transfer.failure && transfer.file) {
        saved = transfer.file->keep();
        if (!saved) {
            transfer.failure = transfer.file->error();
        }
    }
    const std::string name =
        transfer.name.empty() ? std::string(platform::common::kDefaultDownloadName) : transfer.name;
    if (saved) {
        m_log("download from " + transfer.address + " saved as \"" + *saved + "\"");
        m_notices.saved(transfer.folder, *saved);
    } else {
        const std::string reason = transfer.failure.value_or("unknown error");
        m_log("download from " + transfer.address + " of \"" + name + "\" failed: " + reason);
        m_notices.failed(transfer.folder, name, reason);
    }
    // The download itself is still held by the signal that is being emitted.
    g_signal_handlers_disconnect_by_data(transfer.download.get(), &transfer);
    std::erase_if(m_transfers,
                  [&](const std::unique_ptr<Transfer>& held) { return held.get() == &transfer; });
}

} // namespace platform::gtk
