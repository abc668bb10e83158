// A day of the client's life in virtual time: alerts that come and go, slow and failing
// transfers among them. The state must stay right and nothing may grow.

#include "ClientFixture.h"

#include <random>

namespace app::test {
namespace {

TEST(LongRun, ADayOfPollingAndBlinkingKeepsTheStateRightAndGrowsNothing) {
    ClientFixture f;
    std::mt19937 random(20261221);
    platform::sim::Millis waitingUntil = 0;
    platform::sim::Millis quietUntil = 0;
    std::size_t waitingLength = 0;
    long requests = 0;
    f.sim.responder = [&](const std::string&) {
        ++requests;
        const platform::sim::Millis now = f.sim.clock().now();
        // Visitors arrive every few minutes and wait a few minutes; more of them some times.
        if (now >= quietUntil && now >= waitingUntil) {
            waitingUntil = now + 60000 + random() % 300000;
            quietUntil = waitingUntil + 60000 + random() % 600000;
            waitingLength = 10 + random() % 200;
        }
        platform::sim::HttpAnswer answer;
        answer.body = now < waitingUntil ? std::string(waitingLength, 'v') : std::string();
        answer.delayMs = 20 + random() % 200;
        switch (random() % 100) {
        case 0:
            answer.delayMs = 1500 + random() % 3000; // a slow server
            break;
        case 1:
            answer.executeFails = true;
            break;
        case 2:
            answer.chunkFails = true;
            break;
        default:
            break;
        }
        return answer;
    };
    ASSERT_TRUE(f.startAndLogin());
    loginwindow::frmMain& m = f.client->frmMain;
    // The holder of the grey icon is loaded at the first blink; from then on nothing is made.
    f.sim.guard([&] { f.client->Form1.icon(); });
    const std::size_t natives = f.sim.liveNatives();
    long sounds = 0;
    long iconChanges = 0;

    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            f.sim.advance(60000);
            // Exactly one of the poll's two timers is on between steps.
            ASSERT_NE(m.Timer2.enabled(), m.Timer3.enabled()) << hour << ":" << minute;
            // An alert runs exactly while the sound has been played for it.
            ASSERT_EQ(m.Timer1.enabled(), m.alert.noplay == 1) << hour << ":" << minute;
            if (!m.Timer1.enabled()) {
                ASSERT_EQ(f.sim.trayIcons().begin()->second.hIcon, m.icon());
            }
        }
        sounds += static_cast<long>(f.sim.log().all<platform::sim::sndPlaySoundA>().size());
        iconChanges +=
            static_cast<long>(f.sim.log().all<platform::sim::Shell_NotifyIconA>().size());
        f.sim.log().clear();

        ASSERT_FALSE(f.sim.ended());
        ASSERT_EQ(f.sim.trayIcons().size(), 1u);
        // The blink timer, one of the poll's two timers, a transfer under way and the duty
        // watch's contact timer.
        ASSERT_LE(f.sim.clock().pending(), 4u);
        ASSERT_EQ(f.sim.liveNatives(), natives);
        ASSERT_EQ(f.sim.iconLoads(), 2);
        ASSERT_EQ(f.sim.transfer(f.loginHandle())->overlaps(), 0);
        ASSERT_TRUE(f.loginWindow().activeTimers().size() <= 3);
        // Slow and failing transfers among answered ones never leave the help desk silent for
        // long enough to count as out of contact.
        ASSERT_EQ(m.duty().state(), watch::DutyState::OnDuty);
    }
    // About one poll every three seconds, a few lost to slow and failing transfers.
    EXPECT_GT(requests, 27000);
    EXPECT_LE(requests, 28800);
    EXPECT_GT(sounds, 50);
    // Most of the day something waits, so the icon swapped tens of thousands of times.
    EXPECT_GT(iconChanges, 20000);
    EXPECT_LE(m.alert.smlan, 209);
}

} // namespace
} // namespace app::test
