#pragma once

#include "Handles.h"
#include "WinApi.h"

#include <vector>

namespace platform::win32 {

// A popup menu of a form, opened with TrackPopupMenu and the popup call's defaults. The system
// itself sends WM_INITMENUPOPUP with the menu's handle as the menu opens, and posts WM_COMMAND
// to the owner when an item is chosen.
class Win32Menu final : public toolkit::NativeMenu {
public:
    Win32Menu(HWND owner, const std::vector<toolkit::MenuItemSpec>& items);

    toolkit::WPARAM handle() const override {
        return reinterpret_cast<toolkit::WPARAM>(m_menu.get());
    }
    void setEnabled(toolkit::UINT id, bool enabled) override;
    void popupAtPointer() override;

private:
    HWND m_owner;
    UniqueMenu m_menu;
};

} // namespace platform::win32
