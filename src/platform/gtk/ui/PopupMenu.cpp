#include "platform/gtk/ui/PopupMenu.h"

#include "platform/common/WindowSlots.h"

#include <algorithm>
#include <utility>

namespace platform::gtk {

namespace {
// Menu handles look like Windows' own and are never reused in a run.
toolkit::WPARAM g_nextMenu = 0x30010;

// True while a popup's loop runs. One popup at a time, as a thread of Windows has one active
// menu: a popup asked for while one is open would run a loop inside its loop, and the open
// menu's dismissal would end the inner one only, leaving the outer ones waiting for good.
bool g_popupOpen = false;

// Every menu by its owner, in the order they were made.
std::vector<PopupMenu*>& allMenus() {
    static std::vector<PopupMenu*> menus;
    return menus;
}
} // namespace

PopupMenu::PopupMenu(toolkit::HWND owner, const std::vector<toolkit::MenuItemSpec>& items)
    : m_owner(owner), m_handle(g_nextMenu += 4), m_menu(gtk_menu_new()) {
    GtkMenuShell* shell = GTK_MENU_SHELL(m_menu.get());
    for (const toolkit::MenuItemSpec& spec : items) {
        GtkWidget* item =
            spec.caption == "-"
                ? gtk_separator_menu_item_new()
                : gtk_menu_item_new_with_mnemonic(mnemonicLabel(spec.caption).c_str());
        gtk_widget_set_sensitive(item, spec.enabled ? TRUE : FALSE);
        m_entries.push_back(
            {spec.id, mnemonicLabel(spec.caption), spec.caption == "-", spec.enabled});
        if (spec.caption != "-") {
            g_signal_connect(item, "activate", G_CALLBACK(&PopupMenu::onActivate), this);
            m_ids[item] = spec.id;
            m_items[spec.id] = item;
        }
        gtk_menu_shell_append(shell, item);
        gtk_widget_show(item);
    }
    g_signal_connect(shell, "deactivate", G_CALLBACK(&PopupMenu::onDeactivate), this);
    allMenus().push_back(this);
}

PopupMenu::~PopupMenu() {
    std::erase(allMenus(), this);
    *m_alive = false;
    if (m_loop) {
        g_main_loop_quit(m_loop);
    }
    for (const auto& [item, id] : m_ids) {
        g_signal_handlers_disconnect_by_data(item, this);
    }
    g_signal_handlers_disconnect_by_data(m_menu.get(), this);
}

std::string PopupMenu::mnemonicLabel(const std::string& caption) {
    std::string label;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
            label += '&';
            ++i;
        } else if (c == '&') {
            label += '_';
        } else if (c == '_') {
            label += "__";
        } else {
            label += c;
        }
    }
    return label;
}

void PopupMenu::setEnabled(toolkit::UINT id, bool enabled) {
    const auto it = m_items.find(id);
    if (it != m_items.end()) {
        gtk_widget_set_sensitive(it->second, enabled ? TRUE : FALSE);
    }
    for (Entry& entry : m_entries) {
        if (entry.id == id && !entry.separator) {
            entry.enabled = enabled;
        }
    }
}

PopupMenu* PopupMenu::ofOwner(toolkit::HWND owner) {
    const auto& menus = allMenus();
    const auto it =
        std::find_if(menus.begin(), menus.end(), [&](PopupMenu* m) { return m->m_owner == owner; });
    return it == menus.end() ? nullptr : *it;
}

bool PopupMenu::prepare() {
    const std::shared_ptr<bool> alive = m_alive;
    platform::common::WindowSlots::send(m_owner, toolkit::WM_INITMENUPOPUP, m_handle, 0);
    return *alive;
}

bool PopupMenu::choose(toolkit::UINT id) {
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const Entry& e) { return e.id == id; });
    if (it == m_entries.end()) {
        return false;
    }
    if (!it->separator && it->enabled) {
        platform::common::WindowSlots::send(m_owner, toolkit::WM_COMMAND, id, 0);
    }
    return true;
}

void PopupMenu::popupAtPointer() {
    if (g_popupOpen) {
        return;
    }
    const toolkit::HWND owner = m_owner;
    const std::shared_ptr<bool> alive = m_alive;
    if (!prepare()) {
        return;
    }
    m_chosen = 0;
    GtkMenu* menu = GTK_MENU(m_menu.get());
    // The event that opened the menu (the tray icon's button press) lets GTK place it at the
    // pointer and take the pointer grab with the right time. A menu opened from anything else
    // (a posted message) gets a button press on the screen's root window in its place.
    GdkEvent* trigger = gtk_get_current_event();
    if (!trigger) {
        GdkDisplay* display = gdk_display_get_default();
        trigger = gdk_event_new(GDK_BUTTON_PRESS);
        trigger->button.window = GDK_WINDOW(
            g_object_ref(gdk_screen_get_root_window(gdk_display_get_default_screen(display))));
        trigger->button.time = GDK_CURRENT_TIME;
        trigger->button.button = GDK_BUTTON_SECONDARY;
        gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    }
    gtk_menu_popup_at_pointer(menu, trigger);
    gdk_event_free(trigger);
    if (gtk_widget_get_visible(m_menu.get())) {
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        m_loop = loop;
        g_popupOpen = true;
        g_main_loop_run(loop);
        g_popupOpen = false;
        g_main_loop_unref(loop);
        if (!*alive) {
            return;
        }
        m_loop = nullptr;
    }
    const toolkit::UINT chosen = std::exchange(m_chosen, 0);
    if (chosen != 0) {
        platform::common::WindowSlots::send(owner, toolkit::WM_COMMAND, chosen, 0);
    }
}

void PopupMenu::onActivate(GtkMenuItem* item, gpointer self) {
    auto* menu = static_cast<PopupMenu*>(self);
    const auto it = menu->m_ids.find(GTK_WIDGET(item));
    if (it != menu->m_ids.end()) {
        menu->m_chosen = it->second;
    }
}

void PopupMenu::onDeactivate(GtkMenuShell*, gpointer self) {
    // GTK activates the chosen item right after this, inside the same dispatch, so the item
    // is known before the nested loop returns.
    auto* menu = static_cast<PopupMenu*>(self);
    if (menu->m_loop) {
        g_main_loop_quit(menu->m_loop);
    }
}

} // namespace platform::gtk
