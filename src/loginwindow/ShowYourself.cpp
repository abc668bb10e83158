#include "ShowYourself.h"

#include "console/Form2.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "tray/TrayPresence.h"

namespace loginwindow {

ShowYourself::ShowYourself(toolkit::Form& loginWindow, tray::TrayPresence& tray,
                           console::Form2& console)
    : m_loginWindow(loginWindow), m_tray(tray), m_console(console) {}

void ShowYourself::registerMessage() {
    m_message = toolkit::system().RegisterWindowMessageA(kShowYourselfMessage);
}

void ShowYourself::step() {
    toolkit::platform().logEvent("second start: the client shows itself");
    toolkit::System& sys = toolkit::system();
    // The login has added the icon (or tried to, on a desktop without a tray) once it is done.
    if (m_tray.added()) {
        sys.SetForegroundWindow(m_loginWindow.hWnd());
        console::OpenConsole(m_console);
        return;
    }
    if (m_loginWindow.windowState() == 1) {
        m_loginWindow.setWindowState(0);
    }
    m_loginWindow.show();
    m_loginWindow.bringToFront();
    sys.SetForegroundWindow(m_loginWindow.hWnd());
}

} // namespace loginwindow
