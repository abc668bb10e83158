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
            m_balloon.show(toolkit::NoticeKind::Duty, kOutOfContactTitle,
                           outOfContactText(change.lastContact));
        }
        break;
    case DutyState::SignedOut:
        if (m_enabled) {
            m_balloon.show(toolkit::NoticeKind::Duty, kSignedOutTitle, kSignedOutText);
        }
        break;
    case DutyState::OnDuty:
        // Only the duty's own notice goes: the first login has none, and a visitor's
        // notification is the alert's to take away.
        m_balloon.withdraw(toolkit::NoticeKind::Duty);
        break;
    case DutyState::None:
        break;
    }
}

} // namespace watch
