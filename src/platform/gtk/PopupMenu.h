#pragma once

// A popup menu: a GtkMenu whose items carry their access keys as mnemonics. Opening it runs a
// nested main loop until the menu closes, so that the call returns only then, as TrackPopupMenu
// does, while timers and every other source of the main loop go on being dispatched.

#include "OwnedWidget.h"
#include "toolkit/Native.h"

#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <vector>

namespace platform::gtk {

class PopupMenu final : public toolkit::NativeMenu {
public:
    PopupMenu(toolkit::HWND owner, const std::vector<toolkit::MenuItemSpec>& items);
    ~PopupMenu() override;

    toolkit::WPARAM handle() const override { return m_handle; }
    void setEnabled(toolkit::UINT id, bool enabled) override;
    void popupAtPointer() override;

    // "&" marks the access key; "&&" is a literal "&", and a literal "_" is doubled for GTK.
    static std::string mnemonicLabel(const std::string& caption);

private:
    static void onActivate(GtkMenuItem* item, gpointer self);
    static void onDeactivate(GtkMenuShell* menu, gpointer self);

    toolkit::HWND m_owner;
    toolkit::WPARAM m_handle;
    OwnedWidget m_menu;
    std::map<GtkWidget*, toolkit::UINT> m_ids;
    std::map<toolkit::UINT, GtkWidget*> m_items;
    GMainLoop* m_loop = nullptr; // while the menu is open
    toolkit::UINT m_chosen = 0;
    // Cleared when the menu is destroyed, which may happen inside its own nested loop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::gtk
