#include "LoginWatch.h"

#include "console/Form2.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"
#include "toolkit/Timer.h"
#include "toolkit/WebBrowser.h"
#include "tray/TrayPresence.h"

#include <exception>

namespace loginwindow {

LoginWatch::LoginWatch(toolkit::Form& loginWindow, toolkit::WebBrowser& browser,
                       toolkit::Timer& watchTimer, toolkit::Timer& requestTimer,
                       tray::TrayPresence& tray, console::Form2& console)
    : m_loginWindow(loginWindow), m_browser(browser), m_watchTimer(watchTimer),
      m_requestTimer(requestTimer), m_tray(tray), m_console(console) {}

void LoginWatch::step() {
    try {
        m_loginWindow.setCaption(m_browser.LocationName());
        if (toolkit::text::inStr(m_loginWindow.caption(), kLoginMarker) == 0) {
            return;
        }
        m_tray.AddTrayIcon();
        m_requestTimer.setEnabled(true);
        m_loginWindow.hide();
        console::OpenConsole(m_console);
        // Switched off last: a tick that fails on the way leaves the watch running, and the
        // next tick does every step again.
        m_watchTimer.setEnabled(false);
    } catch (const std::exception&) {
        // Quietly; what was done before the error stays done.
    }
}

} // namespace loginwindow
