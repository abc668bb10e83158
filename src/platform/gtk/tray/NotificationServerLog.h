#pragma once

// The desktop's notification server as the support log names it: its name and version once it
// is there (GetServerInformation), "none" while it is not, one line at each change. A watch of
// its own beside DesktopNotifications, so that the notifications' own bookkeeping stays as it is.
//
// Threads and ownership: the UI thread; the platform makes it with the GUI and destroys it
// before the notifications. Nothing blocks: the question to the server is asynchronous, and an
// answer that comes after the watch went is dropped.

#include "platform/gtk/GObjectPtr.h"

#include <functional>
#include <gio/gio.h>
#include <string>

namespace platform::gtk {

class NotificationServerLog {
public:
    using LogLine = std::function<void(const std::string& line)>;

    explicit NotificationServerLog(LogLine log);
    ~NotificationServerLog();
    NotificationServerLog(const NotificationServerLog&) = delete;
    NotificationServerLog& operator=(const NotificationServerLog&) = delete;

private:
    static void onAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                           gpointer self);
    static void onVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onInformation(GObject* source, GAsyncResult* result, gpointer self);

    LogLine m_log;
    GObjectPtr<GDBusConnection> m_bus;
    GObjectPtr<GCancellable> m_cancel;
    guint m_nameWatch = 0;
    bool m_toldNone = false;
};

} // namespace platform::gtk
