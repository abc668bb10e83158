// The poll of the help desk: one request at a time, the answer read a second after it, and
// each step's error leaving its own timer on for the next tick.

#include "watch/PollCycle.h"

#include "ClientFixture.h"

#include <deque>

namespace app::test {
namespace {

using platform::sim::GetChunk;
using platform::sim::sndPlaySoundA;

// A client logged in at a known moment, with its poll answers queued.
class Poll : public ::testing::Test {
protected:
    void SetUp() override {
        f.sim.responder = [this](const std::string& url) {
            urls.push_back(url);
            if (answers.empty()) {
                return platform::sim::HttpAnswer{};
            }
            platform::sim::HttpAnswer next = answers.front();
            answers.pop_front();
            return next;
        };
        ASSERT_TRUE(f.startAndLogin());
        loggedInAt = f.sim.clock().now();
    }

    platform::sim::SimTransfer& transfer() { return *f.sim.transfer(f.loginHandle()); }
    loginwindow::frmMain& m() { return f.client->frmMain; }
    int sounds() { return static_cast<int>(f.sim.log().all<sndPlaySoundA>().size()); }
    // Runs the clock to `ms` after the login.
    void runTo(platform::sim::Millis ms) { f.sim.advance(loggedInAt + ms - f.sim.clock().now()); }

    ClientFixture f;
    std::deque<platform::sim::HttpAnswer> answers;
    std::vector<std::string> urls;
    platform::sim::Millis loggedInAt = 0;
};

TEST_F(Poll, TheFirstRequestGoesOutTwoSecondsAfterTheLoginAndACycleTakesThree) {
    runTo(1999);
    EXPECT_TRUE(urls.empty());
    runTo(2000);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], kPollAddress);
    EXPECT_FALSE(m().Timer2.enabled());
    EXPECT_TRUE(m().Timer3.enabled());
    runTo(3000); // the answer is read and the request timer is armed again
    EXPECT_TRUE(m().Timer2.enabled());
    EXPECT_FALSE(m().Timer3.enabled());
    runTo(4999);
    EXPECT_EQ(urls.size(), 1u);
    runTo(5000);
    EXPECT_EQ(urls.size(), 2u);
    runTo(30000);
    EXPECT_EQ(urls.size(), 10u);
    EXPECT_EQ(transfer().overlaps(), 0);
}

TEST_F(Poll, TheTransferKeepsNoMoreOfAnAnswerThanThePollReads) {
    answers = {platform::sim::HttpAnswer{std::string(1 << 20, 'v')}};
    runTo(2000);
    EXPECT_EQ(transfer().lastBodyLimit(), watch::kAnswerBytes);
    runTo(3000);
    // The one read took all the control kept, and the huge answer counts as something waiting.
    EXPECT_EQ(m().Inet1.GetChunk(1), "");
    EXPECT_EQ(m().alert.smlan, static_cast<std::int16_t>(watch::kAnswerBytes));
    EXPECT_EQ(sounds(), 1);
}

TEST_F(Poll, ASlowTransferAddsWholeSecondsAndNoSecondRequest) {
    answers = {platform::sim::HttpAnswer{"", 2500}};
    runTo(2000);
    runTo(4000); // two collect ticks found it still running
    EXPECT_TRUE(m().Timer3.enabled());
    EXPECT_EQ(urls.size(), 1u);
    runTo(5000); // 4500 it finished; read at 5000
    EXPECT_TRUE(m().Timer2.enabled());
    runTo(7000);
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_EQ(transfer().overlaps(), 0);
}

TEST_F(Poll, ATransferThatNeverEndsKeepsTheCollectStepWaitingOnceASecond) {
    platform::sim::HttpAnswer hung;
    hung.neverFinishes = true;
    answers = {hung};
    runTo(2000);
    const std::size_t checks = f.sim.log().all<GetChunk>().size();
    runTo(600000);
    EXPECT_EQ(urls.size(), 1u);
    EXPECT_EQ(f.sim.log().all<GetChunk>().size(), checks);
    EXPECT_TRUE(m().Timer3.enabled());
    EXPECT_FALSE(m().Timer2.enabled());
}

TEST_F(Poll, ABusyTransferAtARequestTickStartsNothing) {
    // Something else has a transfer of the control under way until 6500 ms after the login.
    answers = {platform::sim::HttpAnswer{"", 5000}};
    runTo(1500);
    f.sim.guard([&] { m().Inet1.Execute(common::pageAddress("other")); });
    runTo(6000);
    EXPECT_EQ(urls.size(), 1u);
    EXPECT_TRUE(m().Timer2.enabled());
    EXPECT_FALSE(m().Timer3.enabled());
    runTo(8000);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1], kPollAddress);
    EXPECT_EQ(transfer().overlaps(), 0);
}

TEST_F(Poll, AnErrorInExecuteLeavesTheRequestTimerOnAndTheNextTickTriesAgain) {
    platform::sim::HttpAnswer refused;
    refused.executeFails = true;
    answers = {refused};
    runTo(2000);
    EXPECT_TRUE(m().Timer2.enabled());
    EXPECT_FALSE(m().Timer3.enabled());
    runTo(4000);
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_TRUE(m().Timer3.enabled());
}

TEST_F(Poll, AnErrorInGetChunkLeavesTheCollectTimerOnAndTheNextTickReads) {
    platform::sim::HttpAnswer broken{"waiting", 100};
    broken.chunkFails = true;
    answers = {broken};
    runTo(3000);
    EXPECT_TRUE(m().Timer3.enabled());
    EXPECT_FALSE(m().Timer2.enabled());
    EXPECT_EQ(sounds(), 0);
    runTo(4000);
    EXPECT_EQ(sounds(), 1);
    EXPECT_EQ(m().alert.smlan, 7);
    EXPECT_TRUE(m().Timer2.enabled());
}

TEST_F(Poll, AnErrorInTheSoundCallLeavesTheCollectTimerOnAndTheNextTickPlaysAgain) {
    answers = {platform::sim::HttpAnswer{"waiting", 100}};
    f.sim.soundCallFails = true;
    runTo(3000);
    EXPECT_TRUE(m().Timer3.enabled());
    EXPECT_FALSE(m().Timer2.enabled());
    // The rules had raised the high mark before the sound failed; that stays done.
    EXPECT_EQ(m().alert.smlan, 7);
    EXPECT_EQ(m().alert.noplay, 0);
    f.sim.soundCallFails = false;
    // The next tick reads on where the failed one stopped: the rest of that answer is empty, so
    // the alert waits for the next poll.
    runTo(4000);
    EXPECT_TRUE(m().Timer2.enabled());
    EXPECT_FALSE(m().Timer1.enabled());
    answers = {platform::sim::HttpAnswer{"waiting", 100}};
    runTo(7000);
    EXPECT_EQ(m().alert.noplay, 1);
    EXPECT_TRUE(m().Timer1.enabled());
    EXPECT_EQ(sounds(), 2);
}

// The help desk's site split where a test changes one part: "http", "localhost", "/Lumrek/".
struct Site {
    std::string scheme;
    std::string host;
    std::string folder;
};
std::string upper(std::string text) {
    for (char& c : text) {
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return text;
}

Site helpDeskSite() {
    const std::string base = common::baseAddress();
    const std::size_t hostStart = base.find("://") + 3;
    const std::size_t folder = base.find('/', hostStart);
    return {base.substr(0, hostStart - 3), base.substr(hostStart, folder - hostStart),
            base.substr(folder)};
}

TEST(PollAnswer, OnlyATwoHundredAnswerOfTheHelpDesksOwnSiteReachesTheAlertRules) {
    const Site desk = helpDeskSite();
    const std::string elsewhere = "/portal/login?redirect=" + desk.host;
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string finalUrl;  // "" where the poll's own address answered
        std::size_t handed;    // the length the alert rules are handed
        watch::DutyState duty; // after 20 s of such answers
    };
    const std::string page = "<html><h1>Bad Gateway</h1></html>";
    const std::string waiting = "v1 m1\n";
    using watch::DutyState;
    const std::vector<Case> cases = {
        {"200, something waiting", 200, waiting, "", waiting.size(), DutyState::OnDuty},
        {"200, nothing waiting", 200, "", "", 0, DutyState::OnDuty},
        {"204 without a body", 204, "", "", 0, DutyState::OnDuty},
        {"203 with a body", 203, waiting, "", waiting.size(), DutyState::OnDuty},
        {"a redirect to another page of the help desk", 200, waiting,
         common::pageAddress("l2.asp?jsuserid=7"), waiting.size(), DutyState::OnDuty},
        {"the help desk's host in capitals", 200, waiting,
         desk.scheme + "://" + upper(desk.host) + desk.folder + "l.asp", waiting.size(),
         DutyState::OnDuty},
        {"404 page", 404, "<h1>Not Found</h1>", "", 0, DutyState::OutOfContact},
        {"404 without a body", 404, "", "", 0, DutyState::OutOfContact},
        {"500 page", 500, page, "", 0, DutyState::OutOfContact},
        {"502 page of a gateway", 502, page, "", 0, DutyState::OutOfContact},
        {"503 page of a gateway", 503, page, "", 0, DutyState::OutOfContact},
        {"503 without a body", 503, "", "", 0, DutyState::OutOfContact},
        {"a redirect that names no address", 302, page, "", 0, DutyState::OutOfContact},
        {"401 with a body", 401, page, "", 0, DutyState::SignedOut},
        {"a guest network's sign-in page", 200, page, "http://wifi-portal.test" + elsewhere, 0,
         DutyState::OutOfContact},
        {"the help desk's host on another port", 200, waiting,
         desk.scheme + "://" + desk.host + ":8081" + desk.folder + "l.asp", 0,
         DutyState::OutOfContact},
        {"the help desk's host on another scheme", 200, waiting,
         (desk.scheme == "https" ? "http://" : "https://") + desk.host + desk.folder + "l.asp", 0,
         DutyState::OutOfContact},
        {"a user name that looks like the help desk", 200, waiting,
         "http://" + desk.host + "@proxy.test" + elsewhere, 0, DutyState::OutOfContact},
        {"the help desk's login page on another site", 200, page,
         "http://proxy.test" + desk.folder + "kflogin.asp", 0, DutyState::OutOfContact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientFixture f;
        f.sim.responder = [&c](const std::string&) {
            platform::sim::HttpAnswer answer;
            answer.status = c.status;
            answer.body = c.body;
            answer.finalUrl = c.finalUrl;
            return answer;
        };
        ASSERT_TRUE(f.startAndLogin());
        f.sim.advance(3000); // the first answer is read
        const watch::AlertState& alert = f.client->frmMain.alert;
        EXPECT_EQ(static_cast<std::size_t>(alert.smlan), c.handed);
        EXPECT_EQ(f.client->frmMain.Timer1.enabled(), c.handed > 0);
        f.sim.advance(20000);
        EXPECT_EQ(f.sim.log().all<sndPlaySoundA>().size(), c.handed > 0 ? 1u : 0u);
        EXPECT_EQ(f.client->frmMain.duty().state(), c.duty);
    }
}

TEST(PollAddress, EndsInTheQueryKeyAndEncodesAnyValue) {
    EXPECT_EQ(watch::pollAddress(""), kPollAddress);
    EXPECT_EQ(watch::pollAddress("  agent7  "), kPollAddress + "agent7");
    EXPECT_EQ(watch::pollAddress("a b&c=d#e/客"), kPollAddress + "a%20b%26c%3Dd%23e%2F%E5%AE%A2");
}

TEST_F(Poll, TheQueryValueComesFromTheTextBox) {
    f.sim.guard([&] { m().Text1.setText(" 7&x "); });
    runTo(2000);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], kPollAddress + "7%26x");
}

} // namespace
} // namespace app::test
