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
