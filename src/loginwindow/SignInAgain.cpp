#include "SignInAgain.h"

#include "common/BaseAddress.h"
#include "console/Form2.h"
#include "toolkit/Form.h"
#include "toolkit/Timer.h"
#include "toolkit/WebBrowser.h"

namespace loginwindow {

SignInAgain::SignInAgain(toolkit::Form& loginWindow, toolkit::WebBrowser& browser,
                         toolkit::Timer& watchTimer, console::Form2& console,
                         watch::DutyWatch& duty)
    : m_loginWindow(loginWindow), m_browser(browser), m_watchTimer(watchTimer), m_console(console),
      m_duty(duty) {}

void SignInAgain::dutyChanged(watch::DutyState state) {
    if (state == watch::DutyState::SignedOut) {
        begin();
    } else if (state == watch::DutyState::OnDuty && m_waiting) {
        // Signed in inside the console: the poll is answered again.
        m_waiting = false;
        m_watchTimer.setEnabled(false);
        m_loginWindow.setCaption(m_caption);
        m_loginWindow.hide();
    }
}

void SignInAgain::begin() {
    if (!m_waiting) {
        m_caption = m_loginWindow.caption();
    }
    m_waiting = true;
    m_leftManagementPage = false;
    m_watchTimer.setEnabled(true);
    m_loginWindow.show();
    m_loginWindow.bringToFront();
    m_browser.Navigate(common::pageAddress("kflogin.asp"));
}

void SignInAgain::watchStep(bool marked) {
    if (!marked) {
        m_leftManagementPage = true;
        return;
    }
    if (m_leftManagementPage) {
        signedIn();
    }
}

void SignInAgain::signedIn() {
    m_loginWindow.hide();
    console::OpenConsole(m_console);
    // Only now, so that a tick that fails on the way does it all again at the next one.
    m_waiting = false;
    m_duty.loggedIn();
    m_watchTimer.setEnabled(false);
}

} // namespace loginwindow
