#pragma once

// A popup menu: a GtkMenu whose items carry their access keys as mnemonics. Opening it runs a
// nested main loop until the menu closes, so that the call returns only then, as TrackPopupMenu
// does, while timers and every other source of the main loop go on being dispatched. While a
// popup is open, another popup (of any menu) is refused: the call returns at once, without the
// opening step.
//
// A StatusNotifierItem's host shows a window's menu itself, from the items and states this class
// holds (DbusMenu.h): ofOwner() finds it, prepare() runs the owner's opening step that
// popupAtPointer() runs first, and choose() delivers an item as a click on it would.

#include "platform/gtk/ui/OwnedWidget.h"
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

    struct Entry {
        toolkit::UINT id = 0;
        std::string label; // with the access key as mnemonicLabel() writes it
        bool separator = false;
        bool enabled = true;
    };
    const std::vector<Entry>& entries() const { return m_entries; }
    // Sends WM_INITMENUPOPUP through the owner's slot, as an opening does; false when the owner
    // destroyed the menu in its handler.
    bool prepare();
    // Sends WM_COMMAND for an item through the owner's slot, as choosing it does; a separator
    // or a disabled item is not chosen. False for an id the menu does not have.
    bool choose(toolkit::UINT id);
    // The window's menu (the first made of those it has now), nullptr for a window without one.
    static PopupMenu* ofOwner(toolkit::HWND owner);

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
    std::vector<Entry> m_entries;
    GMainLoop* m_loop = nullptr; // while the menu is open
    toolkit::UINT m_chosen = 0;
    // Cleared when the menu is destroyed, which may happen inside its own nested loop.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::gtk
