#pragma once

// A tray icon's balloon as a desktop notification (org.freedesktop.Notifications), which needs
// no tray: one notification per (window, uID), replaced in place when the balloon changes and
// closed when it is withdrawn.
//
// - Threads and ownership: made, used and destroyed on the UI thread by the platform, which
//   makes it with the GUI (power mode never has one). It uses the shared session-bus
//   connection.
// - Nothing blocks: every call to the server is asynchronous. The server is known through a
//   watch of its name, so one that starts after the client is used from then on, and one that
//   is absent or has gone makes show() return false and costs nothing more. A notification
//   of a server that has gone is forgotten; the next one is new.
// - A balloon that changes while the server has not yet said which notification it showed is
//   sent again when it has, replacing that one; only the last change is sent.
// - The server's ActionInvoked ("default", or the "open" button for servers that send no
//   "default", such as XFCE's) and NotificationClosed reach the owner window's procedure as the
//   icon's callback message (wParam uID) with NIN_BALLOONUSERCLICK or NIN_BALLOONHIDE in place
//   of the mouse message, from the main loop, as the shell reports a balloon. A notification
//   that the client closed itself reports nothing.

#include "platform/gtk/DeferredCalls.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TrayIconKey.h"
#include "platform/gtk/ui/Activation.h"
#include "toolkit/Types.h"

#include <gio/gio.h>
#include <map>
#include <optional>
#include <string>

namespace platform::gtk {

class DesktopNotifications {
public:
    static constexpr const char* kName = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    // The installed desktop entry (packaging/linux/orvanekf.desktop) and its icon's name.
    static constexpr const char* kDesktopEntry = "orvanekf";
    static constexpr const char* kIconName = "orvanekf";
    // The action the notification's button sends.
    static constexpr const char* kOpenAction = "open";

    DesktopNotifications();
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows or replaces the icon's notification (UTF-8 texts); false when no server is there.
    bool show(TrayIconKey key, toolkit::UINT callbackMessage, const std::string& title,
              const std::string& text);
    // Closes the icon's notification if it has one; false when no server is there.
    bool withdraw(TrayIconKey key);
    bool serverPresent() const { return !m_owner.empty(); }
    // Writes out what has been sent to the bus: the process is about to end without running
    // the main loop again, and a close not yet written would leave the notification on the
    // screen after the client has gone.
    void flush();

private:
    struct Content {
        std::string title;
        std::string text;
        bool operator==(const Content&) const = default;
    };
    struct Balloon {
        toolkit::UINT callbackMessage = 0;
        guint32 id = 0;                // the server's notification, 0 for none yet
        bool sending = false;          // a Notify not yet answered
        std::optional<Content> wanted; // what should be shown; nothing to close it
        bool dirty = false;            // wanted has changed since it was last sent
    };

    static void onAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                           gpointer self);
    static void onVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onCapabilities(GObject* source, GAsyncResult* result, gpointer self);
    static void onNotified(GObject* source, GAsyncResult* result, gpointer call);
    static void onSignal(GDBusConnection* bus, const gchar* sender, const gchar* path,
                         const gchar* interface, const gchar* signal, GVariant* parameters,
                         gpointer self);

    // Sends what the balloon wants now: a Notify, or a CloseNotification.
    void send(TrayIconKey key);
    // The owner's handler runs with the activation token of the action, where there is one.
    void report(TrayIconKey key, toolkit::UINT balloonMessage, const ActivationTokens& tokens = {});
    std::optional<TrayIconKey> keyOf(guint32 id) const;

    GObjectPtr<GDBusConnection> m_bus;
    GObjectPtr<GCancellable> m_cancel; // the calls in flight to the present server
    std::string m_owner;               // the server's unique name, "" while there is none
    bool m_markup = false;             // the server reads markup in the text
    guint m_nameWatch = 0;
    guint m_signals = 0;
    std::map<TrayIconKey, Balloon> m_balloons;
    // The server sends an action's activation token (ActivationToken) just before the action
    // itself; the notification it came for, and the token.
    guint32 m_tokenFor = 0;
    std::string m_token;
    DeferredCalls m_later;
};

} // namespace platform::gtk
