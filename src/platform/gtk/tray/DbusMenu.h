#pragma once

// A tray icon's menu as a StatusNotifierItem host shows it: the owner window's popup menu
// exported flat (one level under the root, id 0) as com.canonical.dbusmenu. Items keep the
// client's command ids; labels carry the access key with "_" as the protocol wants.
//
// - Threads: made, called and destroyed on the UI thread; GDBus dispatches the calls there.
// - Opening: AboutToShow, AboutToShowGroup (of any item: the menu is flat) and the root's
//   "opened" event run the owner's opening step (WM_INITMENUPOPUP), as the XEmbed icon's
//   popup does first, so the states the client sets there reach the host in
//   ItemsPropertiesUpdated.
// - Choosing: a "clicked" event arrives as the WM_COMMAND a click on the popup sends.
// - Every call is answered before the client's handler runs (DeferredCalls). A wrong signature
//   or an unknown method gets GDBus's own error, an unknown item id an InvalidArgs error; none
//   changes anything.

#include "platform/gtk/DeferredCalls.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/ui/PopupMenu.h"
#include "toolkit/Types.h"

#include <gio/gio.h>
#include <memory>
#include <vector>

namespace platform::gtk {

class DbusMenu {
public:
    static constexpr const char* kPath = "/MenuBar";

    DbusMenu(GDBusConnection* connection, toolkit::HWND owner);
    ~DbusMenu();
    DbusMenu(const DbusMenu&) = delete;
    DbusMenu& operator=(const DbusMenu&) = delete;

private:
    static void onCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                       const gchar* interface, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* onGetProperty(GDBusConnection* connection, const gchar* sender,
                                   const gchar* path, const gchar* interface, const gchar* property,
                                   GError** error, gpointer self);

    // The entries the host sees now: the owner's menu, or none.
    std::vector<PopupMenu::Entry> entries() const;
    bool known(int id) const;
    GVariant* layout(int parentId, int depth, const char* const* names);
    GVariant* properties(const PopupMenu::Entry& entry, const char* const* names) const;
    // Runs the owner's opening step after the reply and tells the host what it changed.
    void opened();
    void clicked(int id);
    void publishChanges();

    GObjectPtr<GDBusConnection> m_connection;
    toolkit::HWND m_owner;
    guint m_registration = 0;
    guint m_revision = 1;
    std::vector<PopupMenu::Entry> m_published;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    DeferredCalls m_later;
};

} // namespace platform::gtk
