#pragma once

// The client's one icon in the notification area, identified to the shell by the login
// window's handle and id 1. The add and the delete use the shared record `traydata`; every
// change of the picture fills a fresh record of its own, so its tip follows the login window's
// caption of that moment.

#include "common/TrayRecord.h"
#include "toolkit/Types.h"

#include <functional>

namespace toolkit {
class Form;
}

namespace tray {

class TrayPresence {
public:
    TrayPresence(common::TrayRecord& traydata, toolkit::Form& loginWindow);

    void AddTrayIcon();
    void ModifyTrayIcon(toolkit::HICON icon);
    void DeleteTrayIcon();

    // True once the login has added the icon.
    bool added() const { return m_added; }
    // True while a notification area shows the icon: the shell took the last add. A desktop
    // without a tray refuses it, and a tray that appears later announces itself with a new
    // taskbar, whose add then goes through.
    bool inTray() const { return m_inTray; }
    // Runs once per run, when the login's add finds no notification area to show the icon.
    void whenNoTray(std::function<void()> listener) { m_noTray = std::move(listener); }
    // The registered message by which the shell announces a new taskbar; 0 before the add.
    toolkit::UINT taskbarCreatedMessage() const { return m_taskbarCreated; }
    // The taskbar was created anew and every icon in it is gone: a client whose icon had been
    // added puts it back, with the picture of the moment, so the agent keeps alerts, console
    // and Exit.
    void taskbarCreated();

private:
    common::TrayRecord& m_traydata;
    toolkit::Form& m_loginWindow;
    bool m_added = false;
    toolkit::HICON m_current = 0;
    toolkit::UINT m_taskbarCreated = 0;
    bool m_inTray = false;
    bool m_toldNoTray = false;
    std::function<void()> m_noTray;

    // Whether the shell shows the icon after an add.
    void addAnswered(bool shown);
};

} // namespace tray
