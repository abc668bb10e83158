#include "DutyWatch.h"

#include "HelpDeskAnswer.h"
#include "toolkit/Platform.h"

namespace watch {

namespace {

constexpr std::string_view kLoginPage = "kflogin.asp";

bool answered(const toolkit::TransferOutcome& outcome) {
    return outcome.status >= 200 && outcome.status <= 299;
}

// The address without its query and fragment.
std::string_view pathOf(std::string_view url) {
    return url.substr(0, url.find_first_of("?#"));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The help desk's pages are looked up without regard to case, as on the server it was written
// for, so a redirect to KFLogin.asp is the login page too.
bool onLoginPage(std::string_view url) {
    const std::string_view path = pathOf(url);
    return path.size() > kLoginPage.size() && path[path.size() - kLoginPage.size() - 1] == '/' &&
           sameIgnoringCase(path.substr(path.size() - kLoginPage.size()), kLoginPage);
}

// The status, and where a redirect ended on the login page; without the query, which is no
// business of a log.
std::string describe(const toolkit::TransferOutcome& outcome) {
    if (outcome.failed()) {
        return "transfer failed";
    }
    std::string text = "answered " + std::to_string(outcome.status);
    if (onLoginPage(outcome.url)) {
        text += " from " + std::string(pathOf(outcome.url));
    }
    return text;
}

const char* nameOf(DutyState state) {
    switch (state) {
    case DutyState::OnDuty:
        return "on duty";
    case DutyState::SignedOut:
        return "signed out";
    case DutyState::OutOfContact:
        return "out of contact";
    case DutyState::None:
        break;
    }
    return "no duty state";
}

std::string twoDigits(int n) {
    return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

} // namespace

bool signedOutAnswer(const toolkit::TransferOutcome& outcome) {
    return outcome.status == 401 || outcome.status == 403 ||
           (!outcome.failed() && onLoginPage(outcome.url));
}

DutyWatch::DutyWatch(toolkit::Form& owner, Changed changed)
    : m_changed(std::move(changed)),
      m_contactTimer(owner, kOutOfContactMs, false, [this] { contactLost(); }) {}

void DutyWatch::loggedIn() {
    m_sentSinceLogin = false;
    contact(DutyState::OnDuty, "logged in");
}

void DutyWatch::pollSent() {
    m_sentSinceLogin = true;
}

void DutyWatch::polled(const toolkit::TransferOutcome& outcome) {
    if (m_state == DutyState::None) {
        return;
    }
    if (!outcome.failed() && !fromHelpDesk(outcome)) {
        // Another site answered in the help desk's place (a network's sign-in page, a proxy's
        // block page): the help desk has not been reached. Where is no business of a log.
        m_fault = "answered " + std::to_string(outcome.status) + " from another site";
    } else if (signedOutAnswer(outcome)) {
        contact(m_sentSinceLogin ? DutyState::SignedOut : m_state, describe(outcome));
    } else if (answered(outcome)) {
        contact(DutyState::OnDuty, describe(outcome));
    } else {
        // Not yet a change: only the contact timer decides that contact is lost.
        m_fault = describe(outcome);
    }
}

void DutyWatch::contact(DutyState to, const std::string& reason) {
    // Switched off and on, the timer counts its interval anew from now.
    m_contactTimer.setEnabled(false);
    m_contactTimer.setEnabled(true);
    m_fault.clear();
    // The wall clock's time of this answer: the contact timer runs on the monotonic clock,
    // which keeps still while the machine sleeps and whose tick may come late, so the time at
    // which contact is found lost says nothing of when the last answer came.
    toolkit::SYSTEMTIME now{};
    toolkit::system().GetLocalTime(&now);
    m_lastContact = twoDigits(now.wHour) + ":" + twoDigits(now.wMinute);
    if (m_state != to) {
        change(to, reason);
    }
}

void DutyWatch::contactLost() {
    m_contactTimer.setEnabled(false);
    change(DutyState::OutOfContact, "no answer for " + std::to_string(kOutOfContactMs / 1000) +
                                        " s, the last poll " +
                                        (m_fault.empty() ? std::string("still running") : m_fault));
}

void DutyWatch::change(DutyState to, const std::string& reason) {
    toolkit::System& sys = toolkit::system();
    toolkit::SYSTEMTIME now{};
    sys.GetLocalTime(&now);
    const std::string line = std::to_string(now.wYear) + "-" + twoDigits(now.wMonth) + "-" +
                             twoDigits(now.wDay) + " " + twoDigits(now.wHour) + ":" +
                             twoDigits(now.wMinute) + ":" + twoDigits(now.wSecond) +
                             " Orvanekf: " + nameOf(to) + " (" + reason + ")\n";
    sys.OutputDebugStringA(sys.toAnsi(line).c_str());

    const DutyChange change{m_state, to, m_lastContact};
    m_state = to;
    m_changed(change);
}

} // namespace watch
