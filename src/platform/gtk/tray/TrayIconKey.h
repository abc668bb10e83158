#pragma once

// A tray icon's name as Shell_NotifyIconA knows it: the owner window and the owner's number for
// the icon.

#include "toolkit/Types.h"

#include <compare>

namespace platform::gtk {

struct TrayIconKey {
    toolkit::HWND hWnd = 0;
    toolkit::UINT uID = 0;
    auto operator<=>(const TrayIconKey&) const = default;
};

} // namespace platform::gtk
