#pragma once

// What the alert adds to the blinking, as the settings file's [Alerts] asks: at each moment the
// alert rules play the chime (an alert begins; more waits than ever) a notification shows, one
// per alert, replaced when more waits; the chime itself can be switched off; and while something
// still waits, the chime and the notification come again some seconds after the last. The
// notification goes when the alert ends or the console shows, however it was shown. On a desktop
// without a tray where the notification cannot show either, the console asks for attention
// while the alert lasts (Attention).
//
// Nothing runs while nothing waits: the repeat's timer runs only during an alert, and an empty
// answer outside one does nothing here.

#include "Alerts.h"
#include "common/AlertSettings.h"

#include <cstddef>
#include <memory>
#include <string>

namespace toolkit {
class Form;
class Timer;
} // namespace toolkit

namespace tray {
class TrayBalloon;
}

namespace watch {

class Attention;

// The notification's texts, short enough for the record's fields in any code page.
inline constexpr const char* kAlertTitle = "有访客等待 - Visitor waiting";
inline constexpr const char* kMoreTitle = "更多访客等待 - More visitors waiting";
// The text promises no click: not every notification server opens anything on one, and the
// notification's action says what it does.
inline constexpr const char* kAlertText =
    "访客在客服工作台等待接待。A visitor waits in the console.";

class AlertNotice {
public:
    AlertNotice(toolkit::Form& loginWindow, tray::TrayBalloon& balloon, Attention& attention,
                Alerts::PlaySound playSound);
    ~AlertNotice();

    // Before the login window loads, once: the settings, and the repeat's timer where they ask
    // for one.
    void configure(const common::AlertSettings& settings);
    // Where the alert rules play the chime.
    void chime(const std::string& path);
    // After the alert rules, with the same answer's length.
    void answered(std::size_t length);
    // The client opened the console (OpenConsole).
    void consoleOpened();
    // The console became visible and active, however that came about.
    void consoleShown();
    // The shell reports that a balloon went without the agent seeing it through.
    void noticeLost();

private:
    // True when a notification of the client's shows now.
    bool notify(const char* title);
    void sound();
    void remind();
    void withdraw();

    toolkit::Form& m_loginWindow;
    tray::TrayBalloon& m_balloon;
    Attention& m_attention;
    Alerts::PlaySound m_playSound;
    common::AlertSettings m_settings;
    std::unique_ptr<toolkit::Timer> m_repeat;
    std::string m_path;
    bool m_alert = false;
};

} // namespace watch
