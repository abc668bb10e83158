#pragma once

// The agent's alert: while the help desk reports something waiting, the tray icon swaps between
// its colour and its grey picture every 500 ms, and the chime plays when an alert begins and
// whenever more is waiting than ever before. An empty answer ends the alert. While the duty
// watch shows that the client is not on duty, the rules go on but leave the tray icon alone.

#include "AlertState.h"

#include <cstddef>
#include <functional>
#include <string>

namespace toolkit {
class Form;
class Timer;
} // namespace toolkit

namespace tray {
class TrayPresence;
}

namespace watch {

class DutyWatch;
class Form1;

class Alerts {
public:
    using PlaySound = std::function<void(const std::string& path)>;

    Alerts(AlertState& state, toolkit::Timer& blinkTimer, tray::TrayPresence& tray,
           toolkit::Form& loginWindow, Form1& alternateIconHolder, PlaySound playSound,
           const DutyWatch& duty);

    // The alert rules, for an answer of `length` characters.
    void rules(std::size_t length);
    // The blink step, at every tick of the blink timer.
    void blinkStep();

private:
    AlertState& m_state;
    toolkit::Timer& m_blinkTimer;
    tray::TrayPresence& m_tray;
    toolkit::Form& m_loginWindow;
    Form1& m_form1;
    PlaySound m_playSound;
    const DutyWatch& m_duty;
};

} // namespace watch
