#pragma once

// One tray icon as a StatusNotifierItem (org.kde.StatusNotifierItem), for a desktop whose
// panel shows SNI icons (StatusNotifierWatch.h says when).
//
// - Threads and ownership: made, changed and destroyed on the UI thread by TrayArea, which owns
//   it. It opens a session-bus connection of its own, so that its well-known name, its two
//   objects (/StatusNotifierItem and the menu, DbusMenu.h) and its registration with the
//   watcher all go when it goes, whatever state the host is in.
// - Everything on the bus is asynchronous: the item registers once its name is its own. The
//   name carries random bits, so that no other client of the bus can take it first. A
//   connection that fails, a name that is refused or lost, and a registration that the watcher
//   refuses or never answers all mean that no host shows the item: `failed` runs then, from
//   the main loop, and may destroy the item.
// - Input: the shell's mouse messages for what an SNI host can say. Activate is the double
//   click (WM_LBUTTONDBLCLK), once per double click (ActivateFilter.h, with GTK's double-click
//   time); ContextMenu is the right
//   button's press (WM_RBUTTONDOWN), which opens the owner's popup as on XEmbed. They reach the
//   owner's procedure as the icon's callback message (wParam uID), after the call is answered.
// - NewIcon is sent when the icon's handle changes, NewToolTip only when the tip's text does.
// - Every property that the common hosts read (GNOME's AppIndicator extension, Plasma, XFCE's
//   plugin) has an answer, IconAccessibleDesc the icon's meaning as the client describes it, so
//   that no host meets an error; a host's ProvideXdgActivationToken is taken for the click
//   that follows it.

#include "platform/gtk/DeferredCalls.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/ActivateFilter.h"
#include "platform/gtk/tray/DbusMenu.h"
#include "platform/gtk/tray/SniPixmaps.h"
#include "platform/gtk/tray/TrayIconKey.h"
#include "platform/gtk/ui/Activation.h"
#include "toolkit/Records.h"

#include <functional>
#include <gio/gio.h>
#include <memory>
#include <string>

namespace platform::gtk {

class StatusNotifierItem {
public:
    StatusNotifierItem(TrayIconKey key, SniPixmaps& pixmaps, std::function<void()> failed);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The fields of a record that its flags name, as NIM_ADD and NIM_MODIFY hand them over.
    void apply(const toolkit::NOTIFYICONDATAA_V1& data);
    // The icon's meaning in words (IconAccessibleDesc).
    void setDescription(const std::string& utf8);

    static constexpr const char* kPath = "/StatusNotifierItem";

private:
    static void onConnected(GObject* source, GAsyncResult* result, gpointer self);
    static void onNameAcquired(GDBusConnection* connection, const gchar* name, gpointer self);
    static void onNameLost(GDBusConnection* connection, const gchar* name, gpointer self);
    static void onRegistered(GObject* source, GAsyncResult* result, gpointer self);
    static void onCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                       const gchar* interface, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection* connection, const gchar* sender,
                                   const gchar* path, const gchar* interface, const gchar* property,
                                   GError** error, gpointer self);

    void emit(const char* signal, GVariant* parameters = nullptr);
    void fail();
    void sendMouse(toolkit::UINT mouseMessage);

    TrayIconKey m_key;
    SniPixmaps& m_pixmaps;
    std::function<void()> m_failed;
    bool m_failing = false;
    ActivateFilter m_activations;
    toolkit::UINT m_callbackMessage = 0;
    toolkit::HICON m_icon = 0;
    std::string m_tip;
    std::string m_description;
    // The token a host provided for the click that comes next (ProvideXdgActivationToken).
    std::string m_activationToken;
    std::string m_busName;
    GObjectPtr<GCancellable> m_cancel;
    GObjectPtr<GDBusConnection> m_connection;
    guint m_registration = 0;
    guint m_nameOwner = 0;
    std::unique_ptr<DbusMenu> m_menu;
    DeferredCalls m_later;
};

} // namespace platform::gtk
