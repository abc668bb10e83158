// The alert: the chime at the start of an alert and whenever more waits than ever before, the
// tray icon swapping every 500 ms, and the normal icon back at every empty answer.

#include "ClientFixture.h"

#include <deque>

namespace app::test {
namespace {

using platform::sim::Shell_NotifyIconA;
using platform::sim::sndPlaySoundA;

struct SequenceCase {
    const char* name;
    std::vector<std::size_t> lengths;
    int sounds;
    int smlan;
};

class Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, PlaysTheChimeAsOftenAsTheRulesSay) {
    const SequenceCase& c = GetParam();
    ClientFixture f;
    auto lengths = std::make_shared<std::deque<std::size_t>>(c.lengths.begin(), c.lengths.end());
    f.sim.responder = [lengths](const std::string&) {
        platform::sim::HttpAnswer answer;
        if (!lengths->empty()) {
            answer.body = std::string(lengths->front(), 'x');
            lengths->pop_front();
        }
        return answer;
    };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(3000 * static_cast<platform::sim::Millis>(c.lengths.size()));
    EXPECT_TRUE(lengths->empty());
    EXPECT_EQ(f.sim.log().all<sndPlaySoundA>().size(), static_cast<std::size_t>(c.sounds));
    EXPECT_EQ(f.client->frmMain.alert.smlan, c.smlan);
    const bool lastEmpty = c.lengths.back() == 0;
    EXPECT_EQ(f.client->frmMain.Timer1.enabled(), !lastEmpty);
    EXPECT_EQ(f.client->frmMain.alert.noplay, lastEmpty ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Sequence,
    ::testing::Values(SequenceCase{"SameLengthThrice", {12, 12, 12}, 1, 12},
                      SequenceCase{"LongerInTheMiddle", {12, 20}, 2, 20},
                      SequenceCase{"EmptyResets", {20, 0, 12}, 2, 20},
                      SequenceCase{"NotLongerThanEver", {20, 0, 12, 15}, 2, 20},
                      SequenceCase{"Shorter", {20, 12, 5}, 1, 20},
                      SequenceCase{"OnlyEmpty", {0, 0, 0}, 0, 0},
                      SequenceCase{"Greatest", {5000, 4999, 5000}, 1, 5000},
                      SequenceCase{"LongBodyCountsAs5000", {6000, 5000}, 1, 5000},
                      SequenceCase{"LineBreakIsContent", {0, 1, 0, 1}, 2, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Alerts, WhiteSpaceCountsAsSomethingWaiting) {
    ClientFixture f;
    f.sim.responder = [](const std::string&) { return platform::sim::HttpAnswer{"\r\n", 50}; };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(3000);
    EXPECT_EQ(f.client->frmMain.alert.smlan, 2);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
}

TEST(Alerts, TheChimeIsTheApplicationFoldersMsgWavAsynchronouslyWithoutFallback) {
    ClientFixture f; // no msg.wav in the folder: the call is made the same, silently
    f.sim.responder = [](const std::string&) { return platform::sim::HttpAnswer{"1", 50}; };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(3000);
    const auto calls = f.sim.log().all<sndPlaySoundA>();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(*calls[0], (sndPlaySoundA{f.sim.appPath() + "\\msg.wav",
                                        toolkit::SND_ASYNC | toolkit::SND_NODEFAULT}));
    EXPECT_EQ(f.client->frmMain.alert.noplay, 1);
}

// The icon that each ModifyTrayIcon set, with the time after the alert began.
std::vector<std::pair<platform::sim::Millis, toolkit::HICON>>
iconChanges(ClientFixture& f, platform::sim::Millis from) {
    std::vector<std::pair<platform::sim::Millis, toolkit::HICON>> changes;
    for (const platform::sim::LogEntry& entry : f.sim.log()) {
        const Shell_NotifyIconA* call = entry.as<Shell_NotifyIconA>();
        if (call && entry.at >= from && call->message == toolkit::NIM_MODIFY) {
            changes.emplace_back(entry.at - from, call->data.hIcon);
        }
    }
    return changes;
}

TEST(Blink, TheFirstAlertShowsTheNormalIconFirstThenSwapsEvery500ms) {
    ClientFixture f;
    bool waiting = true;
    f.sim.responder = [&](const std::string&) {
        return platform::sim::HttpAnswer{waiting ? "1" : "", 50};
    };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(3000); // the first answer is read now: the alert begins
    const platform::sim::Millis began = f.sim.clock().now();
    const toolkit::HICON normal = f.client->frmMain.icon();
    EXPECT_FALSE(f.client->Form1.isLoaded());
    f.sim.advance(1999);
    // The request of the next cycle, at 2000, gets an empty answer, read at 3000.
    waiting = false;
    f.sim.advance(1);
    const toolkit::HICON grey = f.client->Form1.icon();
    EXPECT_NE(grey, normal);
    EXPECT_FALSE(f.sim.window(f.client->Form1.hWnd())->visible());
    const std::vector<std::pair<platform::sim::Millis, toolkit::HICON>> expected = {
        {500, normal}, {1000, grey}, {1500, normal}, {2000, grey}};
    EXPECT_EQ(iconChanges(f, began), expected);

    // The blink step due at 2500 comes late, so the alert ends on the grey icon: the normal
    // one comes back at once, the phase stays 2, and the next alert starts on the normal icon.
    platform::sim::SimWindow& login = f.loginWindow();
    for (const auto& [id, interval] : login.activeTimers()) {
        if (interval == 500) {
            login.delayNextTick(id, 600);
        }
    }
    f.sim.advance(1000);
    EXPECT_EQ(f.client->frmMain.alert.blinkphase, 2);
    EXPECT_EQ(iconChanges(f, began).back(), std::make_pair(platform::sim::Millis{3000}, normal));
    EXPECT_FALSE(f.client->frmMain.Timer1.enabled());

    waiting = true;
    f.sim.advance(3000); // the answer of 6000 after the first alert began starts the next
    const platform::sim::Millis again = f.sim.clock().now();
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
    f.sim.advance(1000);
    const std::vector<std::pair<platform::sim::Millis, toolkit::HICON>> next = {{500, normal},
                                                                                {1000, grey}};
    EXPECT_EQ(iconChanges(f, again), next);
}

TEST(Blink, ANonEmptyAnswerNeverSetsTheIconItselfAndEveryEmptyOneDoes) {
    ClientFixture f;
    std::deque<std::string> bodies = {"", "", "abc"};
    f.sim.responder = [&](const std::string&) {
        platform::sim::HttpAnswer a;
        if (!bodies.empty()) {
            a.body = bodies.front();
            bodies.pop_front();
        }
        return a;
    };
    ASSERT_TRUE(f.startAndLogin());
    const platform::sim::Millis from = f.sim.clock().now();
    f.sim.advance(9000); // three answers, at 3000, 6000 and 9000
    const auto changes = iconChanges(f, from);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, 3000);
    EXPECT_EQ(changes[1].first, 6000);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
}

} // namespace
} // namespace app::test
