#pragma once

// Whether the desktop shows StatusNotifierItems: a StatusNotifierWatcher
// (org.kde.StatusNotifierWatcher) on the session bus that says a host is registered with it.
// The watcher and its host come and go with the panel, and the watch follows them: the name's
// owner, the watcher's StatusNotifierHostRegistered and ...Unregistered signals, and its
// IsStatusNotifierHostRegistered property, read again after each of them.
//
// - Threads: made and destroyed on the UI thread; `changed` runs there from the main loop.
// - `changed` runs when available() changes, and when another host registers while it stays
//   true (a panel that restarted without its watcher going), since a new host may not know the
//   items that were registered before it.
// - Without a session bus nothing is available, ever.

#include "platform/gtk/GObjectPtr.h"

#include <functional>
#include <gio/gio.h>

namespace platform::gtk {

class StatusNotifierWatch {
public:
    static constexpr const char* kName = "org.kde.StatusNotifierWatcher";
    static constexpr const char* kPath = "/StatusNotifierWatcher";

    explicit StatusNotifierWatch(std::function<void()> changed);
    ~StatusNotifierWatch();
    StatusNotifierWatch(const StatusNotifierWatch&) = delete;
    StatusNotifierWatch& operator=(const StatusNotifierWatch&) = delete;

    bool available() const { return m_watcherPresent && m_hostRegistered; }

private:
    static void onAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                           gpointer self);
    static void onVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onHostSignal(GDBusConnection* bus, const gchar* sender, const gchar* path,
                             const gchar* interface, const gchar* signal, GVariant* parameters,
                             gpointer self);
    static void onHostRead(GObject* source, GAsyncResult* result, gpointer self);

    // Reads IsStatusNotifierHostRegistered; the answer replaces what a read before it would
    // have said.
    void readHost();
    void update(bool watcherPresent, bool hostRegistered, bool newHost);

    std::function<void()> m_changed;
    GObjectPtr<GDBusConnection> m_bus;
    GObjectPtr<GCancellable> m_read; // the read in flight
    guint m_nameWatch = 0;
    guint m_hostSignals = 0;
    bool m_watcherPresent = false;
    bool m_hostRegistered = false;
};

} // namespace platform::gtk
