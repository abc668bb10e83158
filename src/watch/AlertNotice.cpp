#include "AlertNotice.h"

#include "Attention.h"
#include "toolkit/Timer.h"
#include "tray/TrayBalloon.h"

namespace watch {

namespace {
constexpr toolkit::UINT kMillisPerSecond = 1000;
} // namespace

AlertNotice::AlertNotice(toolkit::Form& loginWindow, tray::TrayBalloon& balloon,
                         Attention& attention, Alerts::PlaySound playSound)
    : m_loginWindow(loginWindow), m_balloon(balloon), m_attention(attention),
      m_playSound(std::move(playSound)) {}

AlertNotice::~AlertNotice() = default;

void AlertNotice::configure(const common::AlertSettings& settings) {
    m_settings = settings;
    // A repeat that would neither sound nor show anything needs no timer.
    if (settings.repeatSeconds != 0 && (settings.sound || settings.notify)) {
        m_repeat = std::make_unique<toolkit::Timer>(
            m_loginWindow, settings.repeatSeconds * kMillisPerSecond, false, [this] { remind(); });
    }
}

void AlertNotice::chime(const std::string& path) {
    m_path = path;
    const bool begins = !m_alert;
    m_alert = true;
    if (m_repeat) {
        // Counted from this chime: switched off and on, the timer starts its count again.
        m_repeat->setEnabled(false);
        m_repeat->setEnabled(true);
    }
    // The notification first: a chime that cannot play ends the alert rules there, and the
    // notification is out all the same. The request for attention follows it, as it depends
    // on whether the notification could show.
    const bool shown = notify(begins ? kAlertTitle : kMoreTitle);
    if (begins) {
        m_attention.alertBegan(shown);
    }
    sound();
}

void AlertNotice::answered(std::size_t length) {
    if (length != 0 || !m_alert) {
        return;
    }
    m_alert = false;
    if (m_repeat) {
        m_repeat->setEnabled(false);
    }
    withdraw();
    m_attention.alertEnded();
}

void AlertNotice::consoleOpened() {
    withdraw();
    m_attention.consoleOpened();
}

void AlertNotice::consoleShown() {
    withdraw();
}

void AlertNotice::noticeLost() {
    if (m_alert) {
        m_attention.noticeLost();
    }
}

bool AlertNotice::notify(const char* title) {
    if (!m_settings.notify) {
        return false;
    }
    return m_balloon.show(toolkit::NoticeKind::Visitor, title, kAlertText);
}

void AlertNotice::sound() {
    if (m_settings.sound) {
        m_playSound(m_path);
    }
}

void AlertNotice::remind() {
    notify(kAlertTitle);
    sound();
}

void AlertNotice::withdraw() {
    m_balloon.withdraw(toolkit::NoticeKind::Visitor);
}

} // namespace watch
