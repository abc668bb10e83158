#pragma once

// The poll of the help desk: the request timer starts one GET of the poll query, the collect
// timer waits for it to finish, reads up to 5000 bytes of the answer and hands its length to
// the alert rules, then re-arms the request timer. Never more than one transfer is under way.
// Beside the rules, the duty watch gets every transfer's outcome. Only a 2xx answer of the help
// desk's own site reaches the rules with its body; every other answer (signed out, an error
// page, another site's page) reaches them as empty (HelpDeskAnswer.h).
// Both steps trap every error: the step ends quietly where it failed and skips its timer
// switches, so the same step runs again at its timer's next tick.

#include <cstddef>
#include <functional>
#include <string>

namespace toolkit {
class Inet;
class TextBox;
class Timer;
} // namespace toolkit

namespace watch {

class DutyWatch;

inline constexpr std::size_t kAnswerBytes = 5000;

// The poll query's address for a query value: the value without leading and trailing spaces,
// percent-encoded, so no text can change what the query asks.
std::string pollAddress(const std::string& queryValue);

class PollCycle {
public:
    // The alert rules, and what runs beside them, for an answer of that many characters.
    using AnswerRules = std::function<void(std::size_t length)>;

    PollCycle(toolkit::Timer& requestTimer, toolkit::Timer& collectTimer, toolkit::Inet& transfer,
              toolkit::TextBox& queryBox, AnswerRules rules, DutyWatch& duty);

    void requestStep();
    void collectStep();

private:
    toolkit::Timer& m_requestTimer;
    toolkit::Timer& m_collectTimer;
    toolkit::Inet& m_transfer;
    toolkit::TextBox& m_queryBox;
    AnswerRules m_rules;
    DutyWatch& m_duty;
};

} // namespace watch
