#pragma once

// What the agent sees of the duty state. While signed out or out of contact the tray shows the
// grey picture steadily, with a tip that says why, and the blink step leaves the icon alone
// (Alerts asks DutyWatch::alertsShown()). Back on duty, the tip is the caption again and the
// icon the one the alert rules give: the normal one at once, the blinking from the next step
// on. The texts are the client's own, in Chinese with the English meaning where it fits.
//
// Every change of what the agent is shown of the duty state passes through show() exactly once,
// on the user-interface thread: the one place to tell the agent in other ways too.

#include "DutyWatch.h"

#include <string>

namespace toolkit {
class Form;
}

namespace tray {
class TrayPresence;
}

namespace watch {

class Form1;

// The tray tip while signed out or out of contact (`lastContact` HH:MM): the longest of its
// forms that goes whole into the tray record's tip field in the ANSI code page.
std::string dutyTip(DutyState state, const std::string& lastContact);

class DutyDisplay {
public:
    DutyDisplay(tray::TrayPresence& tray, toolkit::Form& loginWindow, Form1& alternateIconHolder);

    void show(const DutyChange& change);

private:
    tray::TrayPresence& m_tray;
    toolkit::Form& m_loginWindow;
    Form1& m_form1;
};

} // namespace watch
