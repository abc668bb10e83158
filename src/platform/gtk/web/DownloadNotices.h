#pragma once

// The desktop notification at the end of each download: that it was saved and under which name,
// or that it failed and why. Each download's notice is one of its own, beside the tray icon's
// (the visitors' and the duty state's), which it never replaces: it goes through the platform's
// desktop notifications under a window handle of its own. A click on one, or its "open"
// button, opens the Downloads folder with the desktop's default handler for folders (GIO's,
// never a shell). They answer the agent's own click on a download, so the alert's settings do
// not switch them off.
//
// Contract: UI thread; made and owned by the downloads, with the platform's notifications alive
// for as long as it is.

#include "platform/gtk/tray/DesktopNotifications.h"
#include "toolkit/Native.h"

#include <functional>
#include <map>
#include <string>

namespace platform::gtk {

class DownloadNotices final : private toolkit::WindowSink {
public:
    using Log = std::function<void(const std::string&)>;

    DownloadNotices(DesktopNotifications& notifications, Log log);
    ~DownloadNotices() override;
    DownloadNotices(const DownloadNotices&) = delete;
    DownloadNotices& operator=(const DownloadNotices&) = delete;

    // A notice for a download saved as `name` in `folder`, or one that failed for `reason`.
    void saved(const std::string& folder, const std::string& name);
    void failed(const std::string& folder, const std::string& name, const std::string& reason);

private:
    // The notices' clicks and closes, as the tray icon's reach its window.
    toolkit::LRESULT handleMessage(toolkit::UINT msg, toolkit::WPARAM wParam,
                                   toolkit::LPARAM lParam) override;
    void show(const std::string& folder, const std::string& title, const std::string& text);
    void openFolder(const std::string& folder);

    DesktopNotifications& m_notifications;
    Log m_log;
    toolkit::HWND m_handle = 0;
    toolkit::UINT m_lastId = 0;
    std::map<toolkit::UINT, std::string> m_folders; // each notice on the screen and its folder
};

} // namespace platform::gtk
