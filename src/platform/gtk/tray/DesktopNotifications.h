#pragma once

// The notices beside a tray icon as desktop notifications (org.freedesktop.Notifications),
// which need no tray: one notification per key, replaced in place when the notice changes and
// closed when it is withdrawn. A key is an icon (window, uID) and a kind: the icon's balloon
// (Shell_NotifyIconA with the longer record), each of the client's kinds of notice
// (toolkit::NoticeKind), and any kind a part of this platform takes for a notice of its own
// (ownKind()), so that no two of them ever replace each other.
//
// - Threads and ownership: made, used and destroyed on the UI thread by the platform, which
//   makes it with the GUI (power mode never has one). It uses the shared session-bus
//   connection; the only work on another thread is GDBus's own, whose worker thread notes the
//   server's answers to Notify for closeAll().
// - Nothing blocks but closeAll(): every call to the server is asynchronous. The server is
//   known through a watch of its name, so one that starts after the client is used from then
//   on, and one that is absent or has gone makes show() return false and costs nothing more.
//   A notification of a server that has gone is forgotten; the next one is new.
// - A notice that changes while the server has not yet said which notification it showed is
//   sent again when it has, replacing that one; only the last change is sent.
// - The server's ActionInvoked ("default") and NotificationClosed reach the key's window
//   procedure as its callback message (wParam uID) with NIN_BALLOONUSERCLICK or
//   NIN_BALLOONHIDE in place of the mouse message, from the main loop, as the shell reports a
//   balloon; a notification that the server refused reports NIN_BALLOONTIMEOUT, as a balloon
//   that went unseen. A notification that the client closed itself reports nothing.
//
// A notice of the platform's own (a download's, say) takes a kind once and uses it for every
// show and withdraw:
//     const int kind = notifications.ownKind();
//     notifications.show({{hWnd, uID}, kind}, callbackMessage, title, text);
//     notifications.withdraw({{hWnd, uID}, kind});
// Its click reaches hWnd's procedure as callbackMessage with wParam uID.

#include "platform/gtk/DeferredCalls.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TrayIconKey.h"
#include "platform/gtk/ui/Activation.h"
#include "toolkit/NoticeKind.h"
#include "toolkit/Types.h"

#include <compare>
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
    // The one action: servers that show actions as buttons show it as one, the others open on
    // a click of the notification's body.
    static constexpr const char* kOpenLabel = "打开控制台 - Open console";
    // The kind of the icon's balloon, the plain Shell_NotifyIconA call's.
    static constexpr int kBalloon = 0;

    struct Key {
        TrayIconKey icon;
        int kind = kBalloon;
        auto operator<=>(const Key&) const = default;
    };
    static int kindOf(toolkit::NoticeKind kind) { return 1 + static_cast<int>(kind); }

    // `iconFile`: the client's own icon as an absolute path, for a client whose desktop entry
    // is not installed (run from its build folder); "" names the installed entry and its icon.
    explicit DesktopNotifications(std::string iconFile = {});
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // The icon the notifications name: the installed one's name, or the icon file.
    const std::string& appIcon() const { return m_appIcon; }
    // A kind of notice that nothing else uses, for a part of this platform.
    int ownKind() { return m_nextOwnKind++; }

    // Shows or replaces the key's notification (UTF-8 texts); false when no server is there.
    bool show(Key key, toolkit::UINT callbackMessage, const std::string& title,
              const std::string& text);
    // Closes the key's notification if it has one; false when no server is there.
    bool withdraw(Key key);
    // Closes the notifications of every kind of the icon.
    void withdrawAll(TrayIconKey icon);
    bool serverPresent() const { return !m_owner.empty(); }
    // The process is about to end without running the main loop again: closes every
    // notification the client showed, waiting a moment for the number of one whose Notify the
    // server has not answered yet, and writes it all out to the bus, so that nothing of the
    // client stays on the screen to be clicked after it has gone.
    void closeAll();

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
        guint32 serial = 0;            // that Notify's message serial
        std::optional<Content> wanted; // what should be shown; nothing to close it
        bool dirty = false;            // wanted has changed since it was last sent
    };
    struct Replies; // the answers to Notify, as GDBus's worker thread sees them

    static void onAppeared(GDBusConnection* bus, const gchar* name, const gchar* owner,
                           gpointer self);
    static void onVanished(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onCapabilities(GObject* source, GAsyncResult* result, gpointer self);
    static void onNotified(GObject* source, GAsyncResult* result, gpointer call);
    static void onSignal(GDBusConnection* bus, const gchar* sender, const gchar* path,
                         const gchar* interface, const gchar* signal, GVariant* parameters,
                         gpointer self);

    // Sends what the notice wants now: a Notify, or a CloseNotification.
    void send(Key key);
    void close(guint32 id, GCancellable* cancel);
    // The owner's handler runs with the activation token of the action, where there is one.
    void report(Key key, toolkit::UINT balloonMessage, const ActivationTokens& tokens = {});
    std::optional<Key> keyOf(guint32 id) const;

    GObjectPtr<GDBusConnection> m_bus;
    GObjectPtr<GCancellable> m_cancel; // the calls in flight to the present server
    std::string m_owner;               // the server's unique name, "" while there is none
    bool m_markup = false;             // the server reads markup in the text
    std::string m_appIcon;
    bool m_entryInstalled = true;
    guint m_nameWatch = 0;
    guint m_signals = 0;
    guint m_filter = 0;
    Replies* m_replies = nullptr; // freed by GDBus when the filter is gone
    int m_nextOwnKind = 100;
    std::map<Key, Balloon> m_balloons;
    // The server sends an action's activation token (ActivationToken) just before the action
    // itself; the notification it came for, and the token.
    guint32 m_tokenFor = 0;
    std::string m_token;
    DeferredCalls m_later;
};

} // namespace platform::gtk
