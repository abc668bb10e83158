// The one owner of the notices beside the tray icon: the visitor notice and the duty notice
// never take each other away. Each row is a run of poll answers (and the agent opening the
// console) against the balloons sent, on a platform whose icon has one balloon (the shell's)
// and on one that shows each kind apart (a desktop's notification server).

#include "ClientFixture.h"
#include "watch/AlertNotice.h"
#include "watch/DutyNotice.h"

#include <set>

namespace app::test {
namespace {

using platform::sim::HttpAnswer;
using platform::sim::Millis;
using platform::sim::Shell_NotifyIconA_V2;
using toolkit::NoticeKind;

constexpr Millis kCycle = 3000;

std::string kindName(const std::optional<NoticeKind>& kind) {
    if (!kind) {
        return "plain";
    }
    switch (*kind) {
    case NoticeKind::NoTray:
        return "NoTray";
    case NoticeKind::Duty:
        return "Duty";
    case NoticeKind::Visitor:
        return "Visitor";
    }
    return "?";
}

// A notice's title by what it says.
std::string meaning(const std::string& title) {
    const std::pair<const char*, const char*> known[] = {
        {watch::kAlertTitle, "visitor"},
        {watch::kMoreTitle, "more"},
        {watch::kSignedOutTitle, "signed out"},
        {watch::kOutOfContactTitle, "out of contact"},
    };
    for (const auto& [text, name] : known) {
        if (title == text) {
            return name;
        }
    }
    return title;
}

// The balloons sent, as "<kind>: <meaning>" or "<kind>: withdraw".
std::vector<std::string> sent(ClientFixture& f) {
    std::vector<std::string> calls;
    for (const Shell_NotifyIconA_V2* call : f.sim.log().all<Shell_NotifyIconA_V2>()) {
        const std::string title = toolkit::system().fromAnsi(call->data.szInfoTitle);
        calls.push_back(kindName(call->kind) + ": " +
                        (call->data.szInfo[0] == '\0' ? "withdraw" : meaning(title)));
    }
    return calls;
}

// What the agent sees now.
std::set<std::string> showing(ClientFixture& f) {
    std::set<std::string> titles;
    for (const auto& [key, balloon] : f.sim.balloons()) {
        titles.insert(meaning(balloon.title));
    }
    return titles;
}

struct Step {
    // The answer of every poll sent from now on.
    int status = 200;
    std::size_t length = 0;
    Millis delayMs = 100;
    bool openConsole = false; // the agent double-clicks the tray icon first
    Millis advanceMs = kCycle;
    // What shows after the step where the icon has one balloon, and where notices show apart
    // when that differs.
    std::set<std::string> showing;
    std::optional<std::set<std::string>> showingApart = std::nullopt;
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> single; // the balloons sent where the icon has one
    std::vector<std::string> apart;  // where each kind shows apart
};

constexpr int kFailed = toolkit::TransferOutcome::kTransferFailed;

const Sequence kSequences[] = {
    {"AVisitorNoticeThenSignedOut",
     {{200, 5, 100, false, kCycle, {"visitor"}},
      // The 401's body counts as empty: the alert ends in the same collect step.
      {401, 0, 100, false, kCycle, {"signed out"}},
      {200, 0, 100, false, kCycle, {}}},
     {"Visitor: visitor", "Duty: signed out", "Duty: withdraw"},
     {"Visitor: visitor", "Duty: signed out", "Visitor: withdraw", "Duty: withdraw"}},
    {"TheAlertEndsWhileOutOfContact",
     // A poll that hangs for 20 s: out of contact at 15 s, its failure ends the alert at 22 s.
     {{200, 5, 100, false, kCycle, {"visitor"}},
      {kFailed, 0, 20000, false, 25000, {"out of contact"}},
      // The poll sent after that failure hangs as long again before the help desk answers.
      {200, 0, 100, false, 30000, {}}},
     {"Visitor: visitor", "Duty: out of contact", "Duty: withdraw"},
     {"Visitor: visitor", "Duty: out of contact", "Visitor: withdraw", "Duty: withdraw"}},
    {"TheConsoleOpensWhileOutOfContact",
     {{200, 5, 100, false, kCycle, {"visitor"}},
      {kFailed, 0, 30000, false, 17000, {"out of contact"}, {{"out of contact", "visitor"}}},
      {kFailed, 0, 30000, true, 0, {"out of contact"}},
      {200, 0, 100, false, 40000, {}}},
     {"Visitor: visitor", "Duty: out of contact", "Duty: withdraw"},
     {"Visitor: visitor", "Duty: out of contact", "Visitor: withdraw", "Duty: withdraw"}},
    {"AVisitorStillWaitingShowsAgainOnDuty",
     // The poll that hangs is answered at 22 s: the visitor still waits.
     {{200, 5, 100, false, kCycle, {"visitor"}},
      {200, 5, 20000, false, 17000, {"out of contact"}, {{"out of contact", "visitor"}}},
      {200, 5, 100, false, 8000, {"visitor"}}},
     {"Visitor: visitor", "Duty: out of contact", "Visitor: visitor"},
     {"Visitor: visitor", "Duty: out of contact", "Duty: withdraw"}},
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
    *out << sequence.name;
}

class NoticeOwner : public ::testing::TestWithParam<Sequence> {};

TEST_P(NoticeOwner, OffDutyTheDutyNoticeStaysAndOnDutyAVisitorStillDueShows) {
    const Sequence& c = GetParam();
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "notices apart" : "one balloon");
        ClientFixture f;
        f.sim.separateNotices = apart;
        auto answer = std::make_shared<HttpAnswer>();
        f.sim.responder = [answer](const std::string&) { return *answer; };
        ASSERT_TRUE(f.startAndLogin());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1));
            answer->status = step.status;
            answer->body = std::string(step.length, 'x');
            answer->delayMs = step.delayMs;
            if (step.openConsole) {
                f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
            }
            f.sim.advance(step.advanceMs);
            EXPECT_EQ(showing(f), apart ? step.showingApart.value_or(step.showing) : step.showing)
                << f.sim.log();
        }
        EXPECT_EQ(sent(f), apart ? c.apart : c.single) << f.sim.log();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoticeOwner, ::testing::ValuesIn(kSequences),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace app::test
