/*
 * Follows the owner of the notification name on the session bus and hands the log callback a line
 * as it comes and goes. An owner that appears is asked who it is, and its answer or error makes
 * the line; a loss is logged straight away. The cancellable ties questions still in flight to the
 * object's life.
 */
#include "platform/gtk/tray/NotificationServerLog.h"

#include "platform/gtk/tray/DesktopNotifications.h"

namespace platform::gtk {

NotificationServerLog::NotificationServerLog(LogLine log)
    : m_log(std::move(log)), m_cancel(adopt(g_cancellable_new())) {
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!m_bus) {
        m_log("notification server: none (no session bus)");
        return;
    }
    // Started on demand as DesktopNotifications starts it, so that a server the bus starts is
    // named once it runs rather than first reported missing.
    m_nameWatch = g_bus_watch_name_on_connection(
        m_bus.get(), DesktopNotifications::kName, G_BUS_NAME_WATCHER_FLAGS_AUTO_START,
        &NotificationServerLog::onAppeared, &NotificationServerLog::onVanished, this, nullptr);
}

NotificationServerLog::~NotificationServerLog() {
    g_cancellable_cancel(m_cancel.get());
    // Still 0 when the constructor found no bus, and then there is no watch to end.
    if (m_nameWatch != 0) {
        g_bus_unwatch_name(m_nameWatch);
    }
}

void NotificationServerLog::onAppeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                                       gpointer self) {
    auto* log = static_cast<NotificationServerLog*>(self);
    log->m_toldNone = false;
    // Sent to the owner's unique name, so the answer comes from the very server that appeared.
    // GDBus turns a reply of another type than (ssss) into an error.
    g_dbus_connection_call(bus, owner, DesktopNotifications::kPath, DesktopNotifications::kName,
                           "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, log->m_cancel.get(),
                           &NotificationServerLog::onInformation, self);
}

void NotificationServerLog::onVanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* log = static_cast<NotificationServerLog*>(self);
    // GDBus also calls this when the name has no owner at the start; a repeat stays silent until
    // onAppeared() clears the flag.
    if (!log->m_toldNone) {
        log->m_toldNone = true;
        log->m_log("notification server: none");
    }
}

void NotificationServerLog::onInformation(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    const GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    GErrorPtr error(raw);
    // Must come before any use of `self`: a cancelled call still completes, after the destructor
    // has run.
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the watch has gone, and `self` with it
    }
    auto* log = static_cast<NotificationServerLog*>(self);
    if (!reply) {
        log->m_log("notification server: one that does not say its name (" +
                   std::string(error ? error->message : "no answer") + ")");
        return;
    }
    // The & formats lend pointers into `reply`, so nothing is freed and they last only as long as
    // it does.
    const gchar* name = nullptr;
    const gchar* vendor = nullptr;
    const gchar* version = nullptr;
    const gchar* specVersion = nullptr;
    g_variant_get(reply.get(), "(&s&s&s&s)", &name, &vendor, &version, &specVersion);
    log->m_log(std::string("notification server: ") + name + " " + version + " (" + vendor + ")");
}

} // namespace platform::gtk
