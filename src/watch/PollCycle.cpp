#include "PollCycle.h"

#include "DutyWatch.h"
#include "HelpDeskAnswer.h"
#include "common/BaseAddress.h"
#include "toolkit/Inet.h"
#include "toolkit/Text.h"
#include "toolkit/TextBox.h"
#include "toolkit/Timer.h"

#include <exception>

namespace watch {

namespace {

std::string percentEncoded(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace

std::string pollAddress(const std::string& queryValue) {
    return common::pageAddress("l.asp?jsuserid=") + percentEncoded(toolkit::text::trim(queryValue));
}

PollCycle::PollCycle(toolkit::Timer& requestTimer, toolkit::Timer& collectTimer,
                     toolkit::Inet& transfer, toolkit::TextBox& queryBox, AnswerRules rules,
                     DutyWatch& duty)
    : m_requestTimer(requestTimer), m_collectTimer(collectTimer), m_transfer(transfer),
      m_queryBox(queryBox), m_rules(std::move(rules)), m_duty(duty) {
    // The answer is read once, kAnswerBytes at most, so the control need keep no more than
    // that however much the server sends.
    m_transfer.setBodyLimit(kAnswerBytes);
}

void PollCycle::requestStep() {
    try {
        if (m_transfer.StillExecuting()) {
            return;
        }
        m_transfer.Execute(pollAddress(m_queryBox.text()));
        m_duty.pollSent();
        m_requestTimer.setEnabled(false);
        m_collectTimer.setEnabled(true);
    } catch (const std::exception&) {
        // Quietly: the request timer stays on and the request goes out at its next tick.
    }
}

void PollCycle::collectStep() {
    try {
        if (m_transfer.StillExecuting()) {
            return;
        }
        // One read; each byte of the body counts as one character, so every answer is counted
        // the same way and no decoding can fail.
        const std::string answer = m_transfer.GetChunk(kAnswerBytes);
        const toolkit::TransferOutcome outcome = m_transfer.outcome();
        m_duty.polled(outcome);
        // A login page, an error page or another site's page is not a waiting visitor.
        m_rules(alertLength(outcome, answer.size()));
        m_requestTimer.setEnabled(true);
        m_collectTimer.setEnabled(false);
    } catch (const std::exception&) {
        // Quietly: the collect timer stays on and reads again at its next tick.
    }
}

} // namespace watch
