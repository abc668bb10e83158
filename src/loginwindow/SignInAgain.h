#pragma once

// When the help desk has signed the agent out, the login window comes back on top on the login
// page with the login watch running again. The agent signs in there (the login watch sees the
// management page, and the login window hides again while the console goes to the main page),
// or inside the console, in which case the next answered poll ends it. The tray icon stays the
// one icon it is; the poll goes on throughout.

#include "watch/DutyWatch.h"

#include <string>

namespace toolkit {
class Form;
class Timer;
class WebBrowser;
} // namespace toolkit

namespace console {
class Form2;
}

namespace loginwindow {

class SignInAgain {
public:
    SignInAgain(toolkit::Form& loginWindow, toolkit::WebBrowser& browser,
                toolkit::Timer& watchTimer, console::Form2& console, watch::DutyWatch& duty);

    // The duty watch's change of state.
    void dutyChanged(watch::DutyState state);
    // True from the sign-out until the agent is signed in again.
    bool waiting() const { return m_waiting; }
    // A tick of the login watch while waiting; `marked` whether the title holds the management
    // page's marker.
    void watchStep(bool marked);

private:
    void begin();
    void signedIn();

    toolkit::Form& m_loginWindow;
    toolkit::WebBrowser& m_browser;
    toolkit::Timer& m_watchTimer;
    console::Form2& m_console;
    watch::DutyWatch& m_duty;
    bool m_waiting = false;
    // The caption of the login that was lost: the tray tip again when the agent signs in
    // inside the console, since the login watch has copied the login page's title meanwhile.
    std::string m_caption;
    // The login window's browser keeps the management page of the earlier login until the
    // login page replaces it, however long the help desk takes; only a marker seen after
    // another title counts.
    bool m_leftManagementPage = false;
};

} // namespace loginwindow
