/*
 * Turns the tray icon's mouse messages and menu choices into actions on the login window and the
 * console. mouseStep() opens the popup or the console, and enablingStep() sets which of two items
 * can be chosen. The Show and Open commands and the double click share one path, OpenConsole.
 */
#include "TrayMenu.h"

#include "console/Form2.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "toolkit/Menu.h"
#include "toolkit/Platform.h"

namespace tray {

namespace {
constexpr float kRightButtonDown = 516.0f; // WM_RBUTTONDOWN
constexpr float kLeftDoubleClick = 515.0f; // WM_LBUTTONDBLCLK
} // namespace

TrayMenu::TrayMenu(toolkit::Form& loginWindow, toolkit::Menu& popup, toolkit::MenuItem& hideItem,
                   toolkit::MenuItem& showItem, console::Form2& console,
                   std::function<void()> exitClient)
    : m_loginWindow(loginWindow), m_popup(popup), m_hideItem(hideItem), m_showItem(showItem),
      m_console(console), m_exitClient(std::move(exitClient)) {}

void TrayMenu::mouseStep(float x) {
    // The toolkit made X from the message's low word times the same scale, so this division
    // gives back the mouse message exactly.
    const float m = x / toolkit::Screen::TwipsPerPixelX();
    // At 15 twips a pixel, 516 arrives as 7740, and 7740 / 15 is 516 again; whole numbers this
    // small are exact in a float, so == works.
    if (m == kRightButtonDown) {
        // Windows closes a tray popup on a click elsewhere only if its owner is in the foreground.
        toolkit::system().SetForegroundWindow(m_loginWindow.hWnd());
        m_loginWindow.popupMenu(m_popup);
    } else if (m == kLeftDoubleClick) {
        toolkit::system().SetForegroundWindow(m_loginWindow.hWnd());
        console::OpenConsole(m_console);
    }
}

void TrayMenu::enablingStep() {
    const bool shown = m_loginWindow.visible();
    m_hideItem.setEnabled(shown);
    m_showItem.setEnabled(!shown);
}

void TrayMenu::hideCommand() {
    m_loginWindow.hide();
}

void TrayMenu::showCommand() {
    console::OpenConsole(m_console);
}

void TrayMenu::openCommand() {
    console::OpenConsole(m_console);
}

void TrayMenu::exitCommand() {
    m_exitClient();
}

} // namespace tray
