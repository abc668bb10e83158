#pragma once

// Whether the client is on duty, read from the poll's own outcome beside the alert rules, which
// are handed only what HelpDeskAnswer.h lets through. One of three states from the first login
// on:
// - on duty: the last poll got a 2xx answer of the help desk's own site (or the agent has just
//   logged in);
// - signed out: a poll was answered 401 or 403, or was redirected to the login page;
// - out of contact: no 2xx answer and no signed-out answer for kOutOfContactMs or more: failed
//   transfers, time-outs, 5xx, 404, answers of another site than the help desk's, or a poll
//   that never ends.
// Before the first login there is no duty state.
//
// Contract: everything runs on the user-interface thread. The collect step hands over the
// outcome of every transfer it reads; the login watch reports each detected login. Each change
// of state writes one line for whoever looks after the client (OutputDebugStringA, with the
// local time and the reason) and then runs the change handler, inside the call that caused it
// or inside the tick of the watch's own contact timer, which lives on `owner`.

#include "toolkit/Native.h"
#include "toolkit/Timer.h"

#include <functional>
#include <string>

namespace toolkit {
class Form;
}

namespace watch {

enum class DutyState { None, OnDuty, SignedOut, OutOfContact };

// Long enough for a failed poll or two to be forgiven, short enough that an agent never
// believes for long that the client still listens.
inline constexpr toolkit::UINT kOutOfContactMs = 15000;

struct DutyChange {
    DutyState from;
    DutyState to;
    // The local time, HH:MM, of the help desk's last answer that counted as contact.
    std::string lastContact;
};

// An answer that says the agent has no session: 401, 403, or a redirect that ended on the login
// page. Such a body is the login page, not something waiting.
bool signedOutAnswer(const toolkit::TransferOutcome& outcome);

class DutyWatch {
public:
    using Changed = std::function<void(const DutyChange& change)>;

    DutyWatch(toolkit::Form& owner, Changed changed);

    DutyState state() const { return m_state; }
    // True while the alert rules own the tray icon: before the first login, and on duty.
    bool alertsShown() const { return m_state == DutyState::None || m_state == DutyState::OnDuty; }

    // The login watch saw the management page: the help desk has just let the agent in.
    void loggedIn();
    // A poll's transfer has started.
    void pollSent();
    // A poll's transfer has ended with this outcome.
    void polled(const toolkit::TransferOutcome& outcome);

private:
    void contactLost();
    // An answer of the help desk: contact is counted from now.
    void contact(DutyState to, const std::string& reason);
    void change(DutyState to, const std::string& reason);

    Changed m_changed;
    toolkit::Timer m_contactTimer;
    DutyState m_state = DutyState::None;
    // The local time, HH:MM, of the last answer that counted as contact (or of the login).
    std::string m_lastContact;
    // What the last poll that got no answer ended with, since the last contact; "" for none.
    std::string m_fault;
    // False from a login until a poll goes out after it: the answer to a poll sent before the
    // login was asked with the session that had ended, and says nothing of the new one.
    bool m_sentSinceLogin = false;
};

} // namespace watch
