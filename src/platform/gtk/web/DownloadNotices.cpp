#include "platform/gtk/web/DownloadNotices.h"

#include "platform/common/WindowSlots.h"
#include "platform/gtk/GObjectPtr.h"
#include "toolkit/Records.h"

#include <gio/gio.h>
#include <memory>

namespace platform::gtk {

namespace {

// The message the notices' clicks and closes come back as (WM_APP + 1, a number of the window's
// own); the notices' window has no other.
constexpr toolkit::UINT kNoticeMessage = 0x8001;
constexpr const char* kSavedTitle = "下载完成 Download finished";
constexpr const char* kFailedTitle = "下载失败 Download failed";

} // namespace

DownloadNotices::DownloadNotices(DesktopNotifications& notifications, Log log)
    : m_notifications(notifications), m_log(std::move(log)),
      m_handle(platform::common::WindowSlots::add(*this)) {}

// The notices on the screen stay there until the platform's notifications close them all.
DownloadNotices::~DownloadNotices() {
    platform::common::WindowSlots::remove(m_handle);
}

void DownloadNotices::saved(const std::string& folder, const std::string& name) {
    show(folder, kSavedTitle, name);
}

void DownloadNotices::failed(const std::string& folder, const std::string& name,
                             const std::string& reason) {
    show(folder, kFailedTitle, name + ": " + reason);
}

void DownloadNotices::show(const std::string& folder, const std::string& title,
                           const std::string& text) {
    const toolkit::UINT id = ++m_lastId;
    if (m_notifications.show({m_handle, id}, kNoticeMessage, title, text)) {
        m_folders[id] = folder;
    }
}

toolkit::LRESULT DownloadNotices::handleMessage(toolkit::UINT msg, toolkit::WPARAM wParam,
                                                toolkit::LPARAM lParam) {
    const auto it = m_folders.find(static_cast<toolkit::UINT>(wParam));
    if (msg != kNoticeMessage || it == m_folders.end()) {
        return 0;
    }
    const std::string folder = it->second;
    if (lParam == toolkit::NIN_BALLOONUSERCLICK || lParam == toolkit::NIN_BALLOONHIDE) {
        // Clicked or closed, the notice has done its work: it is forgotten, and taken off the
        // screen where the server keeps it after a click.
        m_notifications.withdraw({m_handle, it->first});
        m_folders.erase(it);
    }
    if (lParam == toolkit::NIN_BALLOONUSERCLICK) {
        openFolder(folder);
    }
    return 0;
}

void DownloadNotices::openFolder(const std::string& folder) {
    GCharPtr uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
    if (!uri) {
        return;
    }
    struct Call {
        Log log;
    };
    g_app_info_launch_default_for_uri_async(
        uri.get(), nullptr, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* raw = nullptr;
            g_app_info_launch_default_for_uri_finish(result, &raw);
            GErrorPtr error(raw);
            if (error) {
                call->log(std::string("could not open the Downloads folder: ") + error->message);
            }
        },
        new Call{m_log});
}

} // namespace platform::gtk
