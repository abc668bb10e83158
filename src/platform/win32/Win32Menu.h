#pragma once

#include "Handles.h"
#include "WinApi.h"

#include <vector>

namespace win32 {

// A popup menu of a form, opened with TrackPopupMenu and the popup call's defaults. The system
// itself sends WM_INITMENUPOPUP with the menu's handle as the menu opens, and posts WM_COMMAND
// to the owner when an item is chosen.
class Win32Menu final : public tk::NativeMenu {
public:
    Win32Menu(HWND owner, const std::vector<tk::MenuItemSpec>& items);

    tk::WPARAM handle() const override { return reinterpret_cast<tk::WPARAM>(m_menu.get()); }
    void setEnabled(tk::UINT id, bool enabled) override;
    void popupAtPointer() override;

private:
    HWND m_owner;
    UniqueMenu m_menu;
};

} // namespace win32
