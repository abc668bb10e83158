/*
 * Connects popup menus and their items to window messages. Items register with their menu on
 * construction; create turns the list into a native menu at load, and dispatch routes the menu's
 * messages back to the click handlers.
 */
#include "Menu.h"

#include "Form.h"
#include "Platform.h"

#include <algorithm>

namespace toolkit {

namespace {
// Command ids of menu items: far from the small numbers that timers and the system use.
constexpr UINT kFirstCommandId = 1000;
constexpr UINT kCommandsPerMenu = 100;
} // namespace

Menu::Menu(Form& owner, std::string caption, std::function<void()> onClick)
    : Control(owner), m_caption(std::move(caption)), m_onClick(std::move(onClick)) {}

Menu::~Menu() = default;

UINT Menu::addItem(MenuItem& item) {
    m_items.push_back(&item);
    // The list has already grown, so numbering starts at 1: the first item of the menu with id 1
    // gets 1000 + 1 * 100 + 1 = 1101.
    return kFirstCommandId + id() * kCommandsPerMenu + static_cast<UINT>(m_items.size());
}

void Menu::removeItem(MenuItem& item) {
    std::erase(m_items, &item);
}

void Menu::itemEnabledChanged(MenuItem& item) {
    if (m_native) {
        m_native->setEnabled(item.commandId(), item.enabled());
    }
}

void Menu::create(NativeWindow& window) {
    std::vector<MenuItemSpec> specs;
    for (MenuItem* item : m_items) {
        // A load starts with the items enabled again, whatever setEnabled left before.
        item->m_enabled = true;
        specs.push_back({item->commandId(), item->caption(), true});
    }
    m_native = platform().createMenu(window, specs);
}

void Menu::destroy() {
    m_native.reset();
}

void Menu::popup() {
    ownerWindow();
    m_native->popupAtPointer();
}

bool Menu::dispatch(UINT msg, WPARAM wParam, LPARAM) {
    // The handle tells this menu's popup from that of another menu on the form.
    if (msg == WM_INITMENUPOPUP && m_native && wParam == m_native->handle()) {
        if (m_onClick) {
            m_onClick();
        }
        return true;
    }
    if (msg != WM_COMMAND) {
        return false;
    }
    const UINT command = static_cast<UINT>(wParam) & 0xFFFFu;
    for (MenuItem* item : m_items) {
        if (item->commandId() == command) {
            if (item->enabled() && !item->isSeparator() && item->m_onClick) {
                item->m_onClick();
            }
            // The command is this menu's even when a disabled item or a separator ignores it, so
            // no other control is asked.
            return true;
        }
    }
    return false;
}

MenuItem::MenuItem(Menu& menu, std::string caption, std::function<void()> onClick)
    : m_menu(menu), m_caption(std::move(caption)), m_onClick(std::move(onClick)),
      m_commandId(menu.addItem(*this)) {}

MenuItem::~MenuItem() {
    // The item reaches back into the menu here, so the menu must outlive it.
    m_menu.removeItem(*this);
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_menu.itemEnabledChanged(*this);
}

} // namespace toolkit
