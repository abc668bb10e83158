#include "DutyNotice.h"

#include "tray/TrayBalloon.h"

namespace watch {

std::string outOfContactText(const std::string& lastContact) {
    return "自 " + lastContact + " 起收不到客服系统的回答，来访提醒已暂停。No answer since " +
           lastContact + ": no alerts until the help desk answers.";
}

DutyNotice::DutyNotice(tray::TrayBalloon& balloon) : m_balloon(balloon) {}

void DutyNotice::show(const DutyChange& change) {
    switch (change.to) {
    case DutyState::OutOfContact:
        if (m_enabled) {
            m_balloon.show(kOutOfContactTitle, outOfContactText(change.lastContact));
            m_shown = true;
        }
        break;
    case DutyState::SignedOut:
        if (m_enabled) {
            m_balloon.show(kSignedOutTitle, kSignedOutText);
            m_shown = true;
        }
        break;
    case DutyState::OnDuty:
        // Only after a notification of the duty's own: the first login and a visitor's
        // notification leave the balloon alone.
        if (m_shown) {
            m_shown = false;
            m_balloon.withdraw();
        }
        break;
    case DutyState::None:
        break;
    }
}

} // namespace watch
