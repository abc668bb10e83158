#pragma once

// On a desktop where no tray shows the icon, nobody sees it blink: while an alert lasts, the
// console asks for the agent's attention instead (its taskbar button flashes, or the desktop's
// own sign for a window that wants the user). It asks only where the alert's notification could
// not show (switched off, no notification server, refused, or a balloon that needs the icon):
// a desktop turns the request into a notice of its own, and one alert must not bring two. A
// console that is closed asks as soon as it opens again. The request ends with the alert. Where
// the tray shows the icon, nothing of this runs.

#include "toolkit/Types.h"

namespace toolkit {
class Form;
}

namespace tray {
class TrayPresence;
}

namespace watch {

class Attention {
public:
    Attention(toolkit::Form& console, tray::TrayPresence& tray);

    // `noticeShown`: the alert's notification shows.
    void alertBegan(bool noticeShown);
    // The alert's notification went without the agent's doing (refused, timed out).
    void noticeLost();
    void alertEnded();
    void consoleOpened();

private:
    void ask();

    toolkit::Form& m_console;
    tray::TrayPresence& m_tray;
    bool m_alert = false;
    bool m_noticeShown = false;
    // The console window that was asked to flash; 0 when none is.
    toolkit::HWND m_asked = 0;
};

} // namespace watch
