#include "platform/gtk/tray/DesktopNotifications.h"

#include "platform/common/WindowSlots.h"
#include "toolkit/Records.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::gtk {

namespace {

constexpr const char* kInterface = "org.freedesktop.Notifications";
// The client's name as the desktop lists it.
constexpr const char* kAppName = "Orvane在线客服客户端";
// The notification stays until the agent acts or the client closes it.
constexpr gint32 kNeverExpires = 0;
// How long the end waits for the server's answer to a Notify still on its way: long enough for
// a server that is merely busy, short enough that the end stays an end.
constexpr std::chrono::milliseconds kEndWait{1000};

struct NotifyCall {
    DesktopNotifications* self;
    DesktopNotifications::Key key;
};

} // namespace

struct DesktopNotifications::Replies {
    std::mutex lock;
    std::condition_variable answered;
    std::set<guint32> awaited;               // serials of the Notify calls in flight
    std::map<guint32, guint32> notification; // serial -> the number the server gave

    // Runs on GDBus's worker thread for every message that arrives, before the main loop
    // hears of it; it only notes the answers to Notify and passes every message on.
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer self) {
        auto* replies = static_cast<Replies*>(self);
        if (!incoming ||
            g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_RETURN) {
            return message;
        }
        const guint32 serial = g_dbus_message_get_reply_serial(message);
        GVariant* body = g_dbus_message_get_body(message);
        std::lock_guard<std::mutex> hold(replies->lock);
        if (replies->awaited.contains(serial) && body &&
            g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
            guint32 id = 0;
            g_variant_get(body, "(u)", &id);
            replies->notification[serial] = id;
            replies->answered.notify_all();
        }
        return message;
    }
};

DesktopNotifications::DesktopNotifications(std::string iconFile)
    : m_cancel(adopt(g_cancellable_new())), m_appIcon(std::move(iconFile)),
      m_entryInstalled(m_appIcon.empty()) {
    if (m_entryInstalled) {
        m_appIcon = kIconName;
    }
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!m_bus) {
        return; // no session bus: no server, ever
    }
    // The client goes on when the bus does, without its notifications.
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    m_replies = new Replies;
    m_filter = g_dbus_connection_add_filter(
        m_bus.get(), &Replies::filter, m_replies,
        [](gpointer replies) { delete static_cast<Replies*>(replies); });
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
    // Nothing of the client is left on the screen to click.
    closeAll();
    g_cancellable_cancel(m_cancel.get());
    if (m_nameWatch != 0) {
        g_bus_unwatch_name(m_nameWatch);
    }
    if (m_signals != 0) {
        g_dbus_connection_signal_unsubscribe(m_bus.get(), m_signals);
    }
    if (m_filter != 0) {
        g_dbus_connection_remove_filter(m_bus.get(), m_filter);
    }
}

void DesktopNotifications::closeAll() {
    if (!m_bus) {
        return;
    }
    if (serverPresent()) {
        const auto until = std::chrono::steady_clock::now() + kEndWait;
        for (const auto& [key, balloon] : m_balloons) {
            guint32 id = balloon.id;
            if (balloon.sending) {
                std::unique_lock<std::mutex> hold(m_replies->lock);
                m_replies->answered.wait_until(
                    hold, until, [&] { return m_replies->notification.contains(balloon.serial); });
                if (const auto it = m_replies->notification.find(balloon.serial);
                    it != m_replies->notification.end()) {
                    id = it->second;
                }
            }
            if (id != 0) {
                // Not cancelled with the calls in flight: it must go out whatever comes next.
                close(id, nullptr);
            }
        }
    }
    m_balloons.clear();
    g_dbus_connection_flush_sync(m_bus.get(), nullptr, nullptr);
}

void DesktopNotifications::close(guint32 id, GCancellable* cancel) {
    g_dbus_connection_call(m_bus.get(), m_owner.c_str(), kPath, kInterface, "CloseNotification",
                           g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           cancel, nullptr, nullptr);
}

bool DesktopNotifications::show(Key key, toolkit::UINT callbackMessage, const std::string& title,
                                const std::string& text) {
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

void DesktopNotifications::withdrawAll(TrayIconKey icon) {
    std::vector<Key> keys;
    for (const auto& [key, balloon] : m_balloons) {
        if (key.icon == icon) {
            keys.push_back(key);
        }
    }
    for (const Key& key : keys) {
        withdraw(key);
    }
}

bool DesktopNotifications::withdraw(Key key) {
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

void DesktopNotifications::send(Key key) {
    Balloon& balloon = m_balloons.at(key);
    balloon.dirty = false;
    if (!balloon.wanted) {
        if (balloon.id != 0) {
            close(balloon.id, m_cancel.get());
        }
        m_balloons.erase(key);
        return;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // One action, "default": a click on the notification itself where the server offers one,
    // and a button where it shows actions as buttons. A second action of the same label would
    // be a second, identical button.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", kOpenLabel);
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The hint names the installed entry only: one that is not there leaves the desktop with
    // neither the program's name nor its icon.
    if (m_entryInstalled) {
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kDesktopEntry));
    }
    // The text is the client's own, but a server that reads markup would take a "<" or "&" in
    // it for the start of a tag.
    GCharPtr text(m_markup ? g_markup_escape_text(balloon.wanted->text.c_str(), -1)
                           : g_strdup(balloon.wanted->text.c_str()));
    GObjectPtr<GDBusMessage> call =
        adopt(g_dbus_message_new_method_call(m_owner.c_str(), kPath, kInterface, "Notify"));
    g_dbus_message_set_body(call.get(),
                            g_variant_new("(susssasa{sv}i)", kAppName, balloon.id,
                                          m_appIcon.c_str(), balloon.wanted->title.c_str(),
                                          text.get(), &actions, &hints, kNeverExpires));
    g_dbus_message_set_flags(call.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
    balloon.sending = true;
    // The serial is known once the call is written, which happens inside this call; the
    // worker thread can only see the answer after that, and looks for it under the lock.
    std::lock_guard<std::mutex> hold(m_replies->lock);
    g_dbus_connection_send_message_with_reply(
        m_bus.get(), call.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, &balloon.serial,
        m_cancel.get(), &DesktopNotifications::onNotified, new NotifyCall{this, key});
    m_replies->awaited.insert(balloon.serial);
}

void DesktopNotifications::onNotified(GObject* source, GAsyncResult* result, gpointer data) {
    const NotifyCall call = *static_cast<NotifyCall*>(data);
    delete static_cast<NotifyCall*>(data);
    GError* raw = nullptr;
    GObjectPtr<GDBusMessage> reply = adopt(
        g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(source), result, &raw));
    if (reply && !raw) {
        g_dbus_message_to_gerror(reply.get(), &raw);
    }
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
    {
        std::lock_guard<std::mutex> hold(call.self->m_replies->lock);
        call.self->m_replies->awaited.erase(balloon.serial);
        call.self->m_replies->notification.erase(balloon.serial);
    }
    GVariant* body = reply && !error ? g_dbus_message_get_body(reply.get()) : nullptr;
    if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(u)"))) {
        g_variant_get(body, "(u)", &balloon.id);
    } else if (!balloon.dirty && balloon.wanted) {
        // A server that refused the notification leaves the one before it, if any, to be
        // replaced; the owner hears that this one went unseen.
        call.self->report(call.key, toolkit::NIN_BALLOONTIMEOUT);
    }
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
    std::lock_guard<std::mutex> hold(notifications->m_replies->lock);
    notifications->m_replies->awaited.clear();
    notifications->m_replies->notification.clear();
}

std::optional<DesktopNotifications::Key> DesktopNotifications::keyOf(guint32 id) const {
    for (const auto& [key, balloon] : m_balloons) {
        if (id != 0 && balloon.id == id) {
            return key;
        }
    }
    return std::nullopt;
}

void DesktopNotifications::report(Key key, toolkit::UINT balloonMessage,
                                  const ActivationTokens& tokens) {
    const toolkit::UINT callback = m_balloons.at(key).callbackMessage;
    // Posted, as the shell does: the owner's handler may open a window, or close this
    // notification, which must not happen inside the bus's signal dispatch.
    const TrayIconKey icon = key.icon;
    m_later.post([icon, callback, balloonMessage, tokens] {
        withActivationToken(tokens, [&] {
            platform::common::WindowSlots::send(icon.hWnd, callback, icon.uID,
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
        const std::optional<Key> key = notifications->keyOf(id);
        if (key && std::strcmp(action, "default") == 0) {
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
        if (const std::optional<Key> key = notifications->keyOf(id)) {
            notifications->m_balloons.at(*key).id = 0;
            notifications->report(*key, toolkit::NIN_BALLOONHIDE);
        }
    }
}

} // namespace platform::gtk
