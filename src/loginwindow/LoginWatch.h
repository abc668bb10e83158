#pragma once

// Watches the login window's browser once a second: its page title becomes the window's
// caption, and when that title holds the management page's marker the login is done. The
// client then moves to the tray, starts the poll, hides the login window and opens the console,
// once per run. While the agent is to sign in again (SignInAgain.h), the ticks are its own.

#include <string_view>

namespace toolkit {
class Form;
class Timer;
class WebBrowser;
} // namespace toolkit

namespace tray {
class TrayPresence;
}

namespace console {
class Form2;
}

namespace watch {
class DutyWatch;
}

namespace loginwindow {

// The management page's title holds this marker; the third character is the ASCII hyphen.
inline constexpr std::string_view kLoginMarker = "客服-管理端";

class SignInAgain;

class LoginWatch {
public:
    LoginWatch(toolkit::Form& loginWindow, toolkit::WebBrowser& browser, toolkit::Timer& watchTimer,
               toolkit::Timer& requestTimer, tray::TrayPresence& tray, console::Form2& console,
               watch::DutyWatch& duty, SignInAgain& signInAgain);

    void step();

private:
    toolkit::Form& m_loginWindow;
    toolkit::WebBrowser& m_browser;
    toolkit::Timer& m_watchTimer;
    toolkit::Timer& m_requestTimer;
    tray::TrayPresence& m_tray;
    console::Form2& m_console;
    watch::DutyWatch& m_duty;
    SignInAgain& m_signInAgain;
};

} // namespace loginwindow
