#include "Alerts.h"

#include "DutyWatch.h"
#include "Form1.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "toolkit/Timer.h"
#include "tray/TrayPresence.h"

namespace watch {

Alerts::Alerts(AlertState& state, toolkit::Timer& blinkTimer, tray::TrayPresence& tray,
               toolkit::Form& loginWindow, Form1& alternateIconHolder, PlaySound playSound,
               const DutyWatch& duty)
    : m_state(state), m_blinkTimer(blinkTimer), m_tray(tray), m_loginWindow(loginWindow),
      m_form1(alternateIconHolder), m_playSound(std::move(playSound)), m_duty(duty) {}

void Alerts::rules(std::size_t length) {
    if (length == 0) {
        m_state.noplay = 0;
        m_blinkTimer.setEnabled(false);
        if (m_duty.alertsShown()) {
            m_tray.ModifyTrayIcon(m_loginWindow.icon());
        }
        return;
    }
    // Lengths come from one read of at most 5000 bytes, so they fit the 16-bit state.
    const auto current = static_cast<std::int16_t>(length);
    if (current > m_state.smlan) {
        m_state.smlan = current;
        m_state.noplay = 0;
    }
    if (m_state.noplay == 0) {
        m_playSound(toolkit::App::path() + "\\msg.wav");
        m_state.noplay = 1;
    }
    // The icon itself changes only in the blink step.
    m_blinkTimer.setEnabled(true);
}

void Alerts::blinkStep() {
    toolkit::HICON icon = 0;
    if (m_state.blinkphase == 1) {
        icon = m_form1.icon();
        m_state.blinkphase = 2;
    } else {
        icon = m_loginWindow.icon();
        m_state.blinkphase = 1;
    }
    // The duty state's steady picture stands; the phase goes on as it would, so that the
    // blinking goes on in step once the client is on duty again.
    if (m_duty.alertsShown()) {
        m_tray.ModifyTrayIcon(icon);
    }
}

} // namespace watch
