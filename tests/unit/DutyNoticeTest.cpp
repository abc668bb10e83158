// The duty state's notification: one when the client loses contact or the agent is signed out,
// taken away once a poll is answered again, none with Notify=0; the first login shows none.

#include "watch/DutyNotice.h"

#include "ClientFixture.h"

namespace app::test {
namespace {

using platform::sim::HttpAnswer;
using platform::sim::Millis;
using platform::sim::Shell_NotifyIconA_V2;

constexpr Millis kCycle = 3000;

// The balloons the client sent, as "<title>: <text>" or "withdraw", in order, back in UTF-8.
std::vector<std::string> balloonCalls(ClientFixture& f) {
    std::vector<std::string> calls;
    for (const Shell_NotifyIconA_V2* call : f.sim.log().all<Shell_NotifyIconA_V2>()) {
        const std::string text = toolkit::system().fromAnsi(call->data.szInfo);
        calls.push_back(text.empty()
                            ? "withdraw"
                            : toolkit::system().fromAnsi(call->data.szInfoTitle) + ": " + text);
    }
    return calls;
}

HttpAnswer answer(int status) {
    HttpAnswer answer;
    answer.status = status;
    return answer;
}

TEST(DutyNotice, OneWhenOffDutyTakenAwayOnDutyAgainAndNoneWithNotifyOff) {
    for (const char* settings : {"", "[Alerts]\r\nNotify=0\r\n"}) {
        SCOPED_TRACE(settings);
        const bool notify = *settings == '\0';
        ClientFixture f;
        f.writeFile("Orvanekf.ini", settings);
        int status = 200;
        f.sim.responder = [&](const std::string&) { return answer(status); };
        ASSERT_TRUE(f.startAndLogin());
        f.sim.advance(2 * kCycle);
        EXPECT_TRUE(balloonCalls(f).empty()) << "the first login";

        status = toolkit::TransferOutcome::kTransferFailed;
        f.sim.advance(7 * kCycle);
        status = 200;
        f.sim.advance(2 * kCycle);
        status = 401;
        f.sim.advance(2 * kCycle);
        status = 200;
        f.sim.advance(2 * kCycle);

        const std::vector<std::string> expected = {
            std::string(watch::kOutOfContactTitle) + ": " + watch::outOfContactText("08:00"),
            "withdraw", std::string(watch::kSignedOutTitle) + ": " + watch::kSignedOutText,
            "withdraw"};
        EXPECT_EQ(balloonCalls(f), notify ? expected : std::vector<std::string>{}) << f.sim.log();
    }
}

} // namespace
} // namespace app::test
