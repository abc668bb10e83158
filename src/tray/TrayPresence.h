#pragma once

// The client's one icon in the notification area, identified to the shell by the login
// window's handle and id 1. The add and the delete use the shared record `traydata`; every
// change of the picture fills a fresh record of its own, so its tip follows the login window's
// caption of that moment.

#include "common/TrayRecord.h"
#include "toolkit/Types.h"

#include <functional>
#include <optional>
#include <string>

namespace toolkit {
class Form;
}

namespace tray {

class TrayPresence {
public:
    TrayPresence(common::TrayRecord& traydata, toolkit::Form& loginWindow);

    void AddTrayIcon();
    void ModifyTrayIcon(toolkit::HICON icon);
    // The same change of picture with a tip of its own in place of the caption, kept until the
    // next change; for a notice that must not depend on the page the login window shows.
    void ModifyTrayIcon(toolkit::HICON icon, const std::string& tip);
    void DeleteTrayIcon();

    // True once the login has added the icon.
    bool added() const { return m_added; }
    // True while a notification area shows the icon: the shell took the last add. A desktop
    // without a tray refuses it, and a tray that appears later announces itself with a new
    // taskbar, whose add then goes through.
    bool inTray() const { return m_inTray; }
    // What the icon means now, in words, asked at every add and change of the icon and handed
    // to a tray that reads it out (Platform::describeTrayIcon) whenever it differs.
    void describeWith(std::function<std::string()> meaning) { m_meaning = std::move(meaning); }
    // Runs once per run, when the login's add finds no notification area to show the icon.
    void whenNoTray(std::function<void()> listener) { m_noTray = std::move(listener); }
    // The registered message by which the shell announces a new taskbar; 0 before the add.
    toolkit::UINT taskbarCreatedMessage() const { return m_taskbarCreated; }
    // The taskbar was created anew and every icon in it is gone: a client whose icon had been
    // added puts it back, with the picture and tip of the moment, so the agent keeps alerts,
    // console and Exit. An announcement while the icon is still shown (a forged one) leaves it
    // in the tray.
    void taskbarCreated();

private:
    // True when the shell took the change: it shows the icon.
    bool modify(toolkit::HICON icon);

    common::TrayRecord& m_traydata;
    toolkit::Form& m_loginWindow;
    bool m_added = false;
    toolkit::HICON m_current = 0;
    // The tip of the last change when it was not the caption.
    std::optional<std::string> m_tip;
    toolkit::UINT m_taskbarCreated = 0;
    bool m_inTray = false;
    bool m_toldNoTray = false;
    std::function<void()> m_noTray;
    std::function<std::string()> m_meaning;
    // The meaning handed to the platform last.
    std::optional<std::string> m_described;

    void describe();

    // Whether the shell shows the icon after an add.
    void addAnswered(bool shown);
};

} // namespace tray
