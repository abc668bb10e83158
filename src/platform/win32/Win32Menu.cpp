#include "Win32Menu.h"

#include "WideText.h"
#include "toolkit/Error.h"

namespace platform::win32 {

Win32Menu::Win32Menu(HWND owner, const std::vector<toolkit::MenuItemSpec>& items)
    : m_owner(owner), m_menu(CreatePopupMenu()) {
    if (!m_menu) {
        throw toolkit::Error("the menu cannot be created");
    }
    for (const toolkit::MenuItemSpec& item : items) {
        if (item.caption == "-") {
            AppendMenuW(m_menu.get(), MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(m_menu.get(), MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), item.id,
                        toWide(item.caption).c_str());
        }
    }
}

void Win32Menu::setEnabled(toolkit::UINT id, bool enabled) {
    EnableMenuItem(m_menu.get(), id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void Win32Menu::popupAtPointer() {
    // A handler that runs inside the menu's modal loop (a timer's, say) may unload the form and
    // this menu with it, so nothing after the call touches this object.
    const HWND owner = m_owner;
    POINT pointer{};
    GetCursorPos(&pointer);
    TrackPopupMenu(m_menu.get(), TPM_LEFTALIGN | TPM_LEFTBUTTON, pointer.x, pointer.y, 0, owner,
                   nullptr);
    // A menu opened for a tray icon does not close when the user clicks elsewhere unless its
    // owner gets a message after it; this is the documented remedy.
    PostMessageW(owner, WM_NULL, 0, 0);
}

} // namespace platform::win32
