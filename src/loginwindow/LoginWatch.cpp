#include "LoginWatch.h"

#include "SignInAgain.h"
#include "console/Form2.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"
#include "toolkit/Timer.h"
#include "toolkit/WebBrowser.h"
#include "tray/TrayPresence.h"
#include "watch/DutyWatch.h"

#include <exception>

namespace loginwindow {

LoginWatch::LoginWatch(toolkit::Form& loginWindow, toolkit::WebBrowser& browser,
                       toolkit::Timer& watchTimer, toolkit::Timer& requestTimer,
                       tray::TrayPresence& tray, console::Form2& console, watch::DutyWatch& duty,
                       SignInAgain& signInAgain)
    : m_loginWindow(loginWindow), m_browser(browser), m_watchTimer(watchTimer),
      m_requestTimer(requestTimer), m_tray(tray), m_console(console), m_duty(duty),
      m_signInAgain(signInAgain) {}

void LoginWatch::step() {
    try {
        m_loginWindow.setCaption(m_browser.LocationName());
        const bool marked = toolkit::text::inStr(m_loginWindow.caption(), kLoginMarker) != 0;
        if (m_signInAgain.waiting()) {
            m_signInAgain.watchStep(marked);
            return;
        }
        if (!marked) {
            return;
        }
        m_tray.AddTrayIcon();
        m_requestTimer.setEnabled(true);
        m_loginWindow.hide();
        console::OpenConsole(m_console);
        m_duty.loggedIn();
        // Switched off last: a tick that fails on the way leaves the watch running, and the
        // next tick does every step again.
        m_watchTimer.setEnabled(false);
    } catch (const std::exception&) {
        // Quietly; what was done before the error stays done.
    }
}

} // namespace loginwindow
