/*
 * Keeps two flags, watcher present and host registered, in step with the session bus. The watcher
 * name's appearance starts an asynchronous property read; its answer, a host-registered signal or
 * the name's loss goes to update(), which compares available() before and after and decides
 * whether the owner is told. A host-unregistered signal starts a new read instead. Starting a read
 * cancels the one in flight. Callbacks hold a raw pointer to the watch, so the destructor cancels
 * the read and drops both subscriptions.
 */
#include "platform/gtk/tray/StatusNotifierWatch.h"

#include <cstring>

namespace platform::gtk {

StatusNotifierWatch::StatusNotifierWatch(std::function<void()> changed)
    : m_changed(std::move(changed)) {
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    // Without a bus both ids stay 0 and no callback is set up, so the destructor has nothing to
    // undo.
    if (!m_bus) {
        return;
    }
    // The client goes on when the bus does, on its XEmbed icon.
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    m_hostSignals = g_dbus_connection_signal_subscribe(
        m_bus.get(), kName, kName, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &StatusNotifierWatch::onHostSignal, this, nullptr);
    // The handlers run later from the main loop, not inside this call, so `changed` cannot reach
    // an owner that is still being built.
    m_nameWatch = g_bus_watch_name_on_connection(m_bus.get(), kName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                 &StatusNotifierWatch::onAppeared,
                                                 &StatusNotifierWatch::onVanished, this, nullptr);
}

StatusNotifierWatch::~StatusNotifierWatch() {
    if (m_read) {
        g_cancellable_cancel(m_read.get());
    }
    if (m_nameWatch != 0) {
        g_bus_unwatch_name(m_nameWatch);
    }
    if (m_hostSignals != 0) {
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_hostSignals);
    }
}

void StatusNotifierWatch::onAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    auto* watch = static_cast<StatusNotifierWatch*>(self);
    watch->m_watcherPresent = true;
    watch->readHost();
}

void StatusNotifierWatch::onVanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* watch = static_cast<StatusNotifierWatch*>(self);
    if (watch->m_read) {
        g_cancellable_cancel(watch->m_read.get());
        watch->m_read.reset();
    }
    watch->update(false, false, false);
}

void StatusNotifierWatch::onHostSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                       const gchar* signal, GVariant*, gpointer self) {
    auto* watch = static_cast<StatusNotifierWatch*>(self);
    // A signal that comes before onAppeared can be dropped, since the read started there reports a
    // host registered by then.
    if (!watch->m_watcherPresent) {
        return;
    }
    if (std::strcmp(signal, "StatusNotifierHostRegistered") == 0) {
        watch->update(true, true, true);
    } else if (std::strcmp(signal, "StatusNotifierHostUnregistered") == 0) {
        // Another host may still be registered.
        watch->readHost();
    }
}

void StatusNotifierWatch::readHost() {
    if (m_read) {
        g_cancellable_cancel(m_read.get());
    }
    m_read = adopt(g_cancellable_new());
    g_dbus_connection_call(m_bus.get(), kName, kPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kName, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, m_read.get(),
                           &StatusNotifierWatch::onHostRead, this);
}

void StatusNotifierWatch::onHostRead(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    GErrorPtr error(raw);
    // Tested before self is used: a cancelled call still completes later, possibly after the
    // destructor has run.
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the watch is gone, or a newer read replaced this one
    }
    auto* watch = static_cast<StatusNotifierWatch*>(self);
    watch->m_read.reset();
    bool registered = false;
    if (reply) {
        GVariantPtr value;
        GVariant* inner = nullptr;
        // This hands out a new reference, which value releases.
        g_variant_get(reply.get(), "(v)", &inner);
        value.reset(inner);
        registered =
            g_variant_is_of_type(inner, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(inner);
    }
    // A watcher that fails to answer, or vanished meanwhile, has no host to show the icon.
    watch->update(watch->m_watcherPresent, registered, false);
}

void StatusNotifierWatch::update(bool watcherPresent, bool hostRegistered, bool newHost) {
    const bool before = available();
    m_watcherPresent = watcherPresent;
    m_hostRegistered = hostRegistered;
    // With one host shown, a second one registering goes from true to true with newHost set, so
    // m_changed runs; a read that again finds a host passes false and stays silent.
    if (available() != before || (newHost && available())) {
        m_changed();
    }
}

} // namespace platform::gtk
