#include "platform/gtk/tray/DesktopNotifications.h"

#include "platform/common/WindowSlots.h"
#include "toolkit/Records.h"

#include <cstring>

namespace platform::gtk {

namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";
// The client's name as the desktop lists it, and the label of the notification's button.
constexpr const char* kAppName = "Orvane在线客服客户端";
constexpr const char* kOpenLabel = "打开";
// The notification stays until the agent acts or the client closes it.
constexpr gint32 kNeverExpires = 0;

struct NotifyCall {
    DesktopNotifications* self;
    TrayIconKey key;
};

} // namespace

DesktopNotifications::DesktopNotifications() : m_cancel(adopt(g_cancellable_new())) {
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!m_bus) {
        return; // no session bus: no server, ever
    }
    // The client goes on when the bus does, without its notifications.
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    m_signals = g_dbus_connection_signal_subscribe(m_bus.get(), nullptr, kInterface, nullptr, kPath,
                                                   nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                   &DesktopNotifications::onSignal, this, nullptr);
    // Auto-start: a server that the bus starts on demand is started now, so that it is known to
    // be there before the first balloon, which then needs no wait.
    m_nameWatch = g_bus_watch_name_on_connection(
        m_bus.get(), kName, G_BUS_NAME_WATCHER_FLAGS_AUTO_START, &DesktopNotifications::onAppeared,
        &DesktopNotifications::onVanished, this, nullptr);
}

DesktopNotifications::~DesktopNotifications() {
    g_cancellable_cancel(m_cancel.get());
    if (m_nameWatch != 0) {
        g_bus_unwatch_name(m_nameWatch);
    }
    if (m_signals != 0) {
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_signals);
    }
    // Nothing of the client is left on the screen to click.
    for (const auto& [key, balloon] : m_balloons) {
        if (balloon.id != 0 && serverPresent()) {
            g_dbus_connection_call(m_bus.get(), m_owner.c_str(), kPath, kInterface,
                                   "CloseNotification", g_variant_new("(u)", balloon.id), nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
        }
    }
}

void DesktopNotifications::flush() {
    if (m_bus) {
        g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
    }
}

bool DesktopNotifications::show(TrayIconKey key, toolkit::UINT callbackMessage,
                                const std::string& title, const std::string& text) {
    if (!serverPresent()) {
        return false;
    }
    Balloon& balloon = m_balloons[key];
    balloon.callbackMessage = callbackMessage;
    balloon.wanted = Content{title, text};
    balloon.dirty = true;
    if (!balloon.sending) {
        send(key);
    }
    return true;
}

bool DesktopNotifications::withdraw(TrayIconKey key) {
    if (!serverPresent()) {
        return false;
    }
    const auto it = m_balloons.find(key);
    if (it == m_balloons.end()) {
        return true;
    }
    it->second.wanted.reset();
    it->second.dirty = true;
    if (!it->second.sending) {
        send(key);
    }
    return true;
}

void DesktopNotifications::send(TrayIconKey key) {
    Balloon& balloon = m_balloons.at(key);
    balloon.dirty = false;
    if (!balloon.wanted) {
        if (balloon.id != 0) {
            g_dbus_connection_call(m_bus.get(), m_owner.c_str(), kPath, kInterface,
                                   "CloseNotification", g_variant_new("(u)", balloon.id), nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancel.get(), nullptr,
                                   nullptr);
        }
        m_balloons.erase(key);
        return;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // "default" is a click on the notification itself; servers that offer no such click show
    // the other action as a button.
    for (const char* word : {"default", kOpenLabel, kOpenAction, kOpenLabel}) {
        g_variant_builder_add(&actions, "s", word);
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
    // The text is the client's own, but a server that reads markup would take a "<" or "&" in
    // it for the start of a tag.
    GCharPtr text(m_markup ? g_markup_escape_text(balloon.wanted->text.c_str(), -1)
                           : g_strdup(balloon.wanted->text.c_str()));
    balloon.sending = true;
    g_dbus_connection_call(
        m_bus.get(), m_owner.c_str(), kPath, kInterface, "Notify",
        g_variant_new("(susssasa{sv}i)", kAppName, balloon.id, kIconName,
                      balloon.wanted->title.c_str(), text.get(), &actions, &hints, kNeverExpires),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, m_cancel.get(),
        &DesktopNotifications::onNotified, new NotifyCall{this, key});
}

void DesktopNotifications::onNotified(GObject* source, GAsyncResult* result, gpointer data) {
    const NotifyCall call = *static_cast<NotifyCall*>(data);
    delete static_cast<NotifyCall*>(data);
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    GErrorPtr error(raw);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the notifications are gone, or the server went and took its own with it
    }
    const auto it = call.self->m_balloons.find(call.key);
    if (it == call.self->m_balloons.end()) {
        return;
    }
    Balloon& balloon = it->second;
    balloon.sending = false;
    if (reply) {
        g_variant_get(reply.get(), "(u)", &balloon.id);
    }
    // A server that refused the notification leaves the one before it, if any, to be replaced.
    if (balloon.dirty) {
        call.self->send(call.key);
    }
}

void DesktopNotifications::onAppeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                                      gpointer self) {
    auto* notifications = static_cast<DesktopNotifications*>(self);
    if (notifications->serverPresent() && notifications->m_owner != owner) {
        // Another server took the name over: its numbers are not the old one's.
        onVanished(bus, nullptr, self);
    }
    notifications->m_owner = owner;
    notifications->m_markup = false;
    g_dbus_connection_call(bus, owner, kPath, kInterface, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           notifications->m_cancel.get(), &DesktopNotifications::onCapabilities,
                           notifications);
}

void DesktopNotifications::onCapabilities(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    GErrorPtr error(raw);
    if (!reply) {
        return; // cancelled with the server or the notifications, or a server that says nothing
    }
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply.get(), "(as)", &capabilities);
    const gchar* capability = nullptr;
    bool markup = false;
    while (g_variant_iter_next(capabilities, "&s", &capability)) {
        markup = markup || std::strcmp(capability, "body-markup") == 0;
    }
    g_variant_iter_free(capabilities);
    static_cast<DesktopNotifications*>(self)->m_markup = markup;
}

void DesktopNotifications::onVanished(GDBusConnection*, const gchar*, gpointer self) {
    auto* notifications = static_cast<DesktopNotifications*>(self);
    // A new server knows nothing of the old one's notifications.
    g_cancellable_cancel(notifications->m_cancel.get());
    notifications->m_cancel = adopt(g_cancellable_new());
    notifications->m_owner.clear();
    notifications->m_balloons.clear();
}

std::optional<TrayIconKey> DesktopNotifications::keyOf(guint32 id) const {
    for (const auto& [key, balloon] : m_balloons) {
        if (id != 0 && balloon.id == id) {
            return key;
        }
    }
    return std::nullopt;
}

void DesktopNotifications::report(TrayIconKey key, toolkit::UINT balloonMessage,
                                  const ActivationTokens& tokens) {
    const toolkit::UINT callback = m_balloons.at(key).callbackMessage;
    // Posted, as the shell does: the owner's handler may open a window, or close this
    // notification, which must not happen inside the bus's signal dispatch.
    m_later.post([key, callback, balloonMessage, tokens] {
        withActivationToken(tokens, [&] {
            platform::common::WindowSlots::send(key.hWnd, callback, key.uID,
                                                static_cast<toolkit::LPARAM>(balloonMessage));
        });
    });
}

void DesktopNotifications::onSignal(GDBusConnection*, const gchar* sender, const gchar*,
                                    const gchar*, const gchar* signal, GVariant* parameters,
                                    gpointer self) {
    auto* notifications = static_cast<DesktopNotifications*>(self);
    // Only the server's own signals count: any client on the bus could send these.
    if (!sender || notifications->m_owner != sender) {
        return;
    }
    guint32 id = 0;
    if (std::strcmp(signal, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        const std::optional<TrayIconKey> key = notifications->keyOf(id);
        if (key && (std::strcmp(action, "default") == 0 || std::strcmp(action, kOpenAction) == 0)) {
            // The token is the server's for this action alone; on X11 a server sends a startup
            // id in it. Without one the window asks with the display server's time.
            ActivationTokens tokens;
            if (notifications->m_tokenFor == id && !notifications->m_token.empty()) {
                tokens = {notifications->m_token, notifications->m_token};
            }
            notifications->report(*key, toolkit::NIN_BALLOONUSERCLICK, tokens);
        }
        notifications->m_tokenFor = 0;
        notifications->m_token.clear();
    } else if (std::strcmp(signal, "ActivationToken") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        const gchar* token = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &token);
        notifications->m_tokenFor = id;
        notifications->m_token = token;
    } else if (std::strcmp(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (const std::optional<TrayIconKey> key = notifications->keyOf(id)) {
            notifications->m_balloons.at(*key).id = 0;
            notifications->report(*key, toolkit::NIN_BALLOONHIDE);
        }
    }
}

} // namespace platform::gtk
