#pragma once

// The tray icon's mouse events and its popup menu. The shell reports every mouse event on the
// icon to the login window as a mouse move whose X, in twips, carries the mouse message: a left
// double click opens the console, a press of the right button opens the menu (Hide, Show, Open,
// Exit).

#include <functional>

namespace toolkit {
class Form;
class Menu;
class MenuItem;
} // namespace toolkit

namespace console {
class Form2;
}

namespace tray {

class TrayMenu {
public:
    TrayMenu(toolkit::Form& loginWindow, toolkit::Menu& popup, toolkit::MenuItem& hideItem,
             toolkit::MenuItem& showItem, console::Form2& console,
             std::function<void()> exitClient);

    // The login window's mouse move, X in twips.
    void mouseStep(float x);
    // As the popup opens, before its items show.
    void enablingStep();

    void hideCommand();
    void showCommand();
    void openCommand();
    void exitCommand();

private:
    toolkit::Form& m_loginWindow;
    toolkit::Menu& m_popup;
    toolkit::MenuItem& m_hideItem;
    toolkit::MenuItem& m_showItem;
    console::Form2& m_console;
    std::function<void()> m_exitClient;
};

} // namespace tray
