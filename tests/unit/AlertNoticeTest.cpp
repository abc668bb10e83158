// What the alert adds to the blinking: the notification at each chime, replaced when more waits
// and withdrawn when nothing waits or the console opens; its click opening the console; the
// repeat on the virtual clock; and the [Alerts] settings that switch the chime and the
// notification off.

#include "watch/AlertNotice.h"

#include "ClientFixture.h"
#include "common/AlertSettings.h"
#include "tray/TrayBalloon.h"

namespace app::test {
namespace {

using platform::sim::BalloonClicked;
using platform::sim::Kind;
using platform::sim::LogEntry;
using platform::sim::Millis;
using platform::sim::Navigate;
using platform::sim::SetForegroundWindow;
using platform::sim::Shell_NotifyIconA_V2;
using platform::sim::sndPlaySoundA;

// A cycle of the poll: the request 2000 ms after the last answer, the answer read 1000 ms later.
constexpr Millis kCycle = 3000;

// The balloons the client sent, as "show <title>" or "withdraw", in order.
std::vector<std::string> balloonCalls(ClientFixture& f) {
    std::vector<std::string> calls;
    for (const Shell_NotifyIconA_V2* call : f.sim.log().all<Shell_NotifyIconA_V2>()) {
        const std::string title = call->data.szInfoTitle;
        calls.push_back(call->data.szInfo[0] == '\0' ? "withdraw" : "show " + title);
    }
    return calls;
}

// The settings file's [Alerts] with these lines.
std::string alerts(const std::string& lines) {
    return "[Alerts]\r\n" + lines;
}

// The texts in the code page of the simulated client (936), as the record holds them.
std::string ansi(const char* utf8) {
    return toolkit::system().toAnsi(utf8);
}

struct NoticeCase {
    const char* name;
    std::vector<std::size_t> lengths;
    std::vector<const char*> calls; // "first", "more" or "withdraw"
    bool shownAtEnd;
};

class NoticeSequence : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(NoticeSequence, ShowsAtEachChimeReplacesAndWithdrawsOnce) {
    const NoticeCase& c = GetParam();
    ClientFixture f;
    f.answerLengths(c.lengths);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle * static_cast<Millis>(c.lengths.size()));

    std::vector<std::string> expected;
    for (const std::string call : c.calls) {
        expected.push_back(call == "withdraw" ? call
                           : call == "first"  ? "show " + ansi(watch::kAlertTitle)
                                              : "show " + ansi(watch::kMoreTitle));
    }
    EXPECT_EQ(balloonCalls(f), expected) << f.sim.log();
    EXPECT_EQ(f.sim.balloons().size(), c.shownAtEnd ? 1u : 0u);
    // One sound for each notification shown, as the chime and the notification go together.
    EXPECT_EQ(f.sim.log().all<sndPlaySoundA>().size(),
              static_cast<std::size_t>(std::count_if(c.calls.begin(), c.calls.end(), [](auto s) {
                  return std::string(s) != "withdraw";
              })));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeSequence,
    ::testing::Values(
        NoticeCase{"OnePerAlert", {12, 12, 12}, {"first"}, true},
        NoticeCase{"ReplacedWhenMoreWaits", {12, 20}, {"first", "more"}, true},
        NoticeCase{"WithdrawnWhenNothingWaits", {12, 0, 0}, {"first", "withdraw"}, false},
        NoticeCase{"ANewAlertANewNotification", {20, 0, 12}, {"first", "withdraw", "first"}, true},
        NoticeCase{
            "NotLongerThanEverShowsNothing", {20, 0, 12, 15}, {"first", "withdraw", "first"}, true},
        NoticeCase{"ShorterShowsNothing", {20, 12, 5, 0}, {"first", "withdraw"}, false},
        NoticeCase{"QuietCostsNothing", {0, 0, 0, 0}, {}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(AlertNotice, TheRecordIsTheLongerFormForTheLoginWindowsIconWithTheClientsTexts) {
    ClientFixture f;
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    const auto calls = f.sim.log().all<Shell_NotifyIconA_V2>();
    ASSERT_EQ(calls.size(), 1u) << f.sim.log();
    const toolkit::NOTIFYICONDATAA_V2& d = calls[0]->data;
    EXPECT_EQ(calls[0]->message, toolkit::NIM_MODIFY);
    EXPECT_EQ(d.cbSize, 488u);
    EXPECT_EQ(d.hWnd, f.loginHandle());
    EXPECT_EQ(d.uID, 1u);
    EXPECT_EQ(d.uFlags, toolkit::NIF_INFO);
    EXPECT_EQ(d.uTimeout, 30000u);
    EXPECT_EQ(d.dwInfoFlags, toolkit::NIIF_INFO | toolkit::NIIF_NOSOUND);
    EXPECT_EQ(std::string(d.szInfoTitle), ansi(watch::kAlertTitle));
    EXPECT_EQ(std::string(d.szInfo), ansi(watch::kAlertText));
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    EXPECT_EQ(f.sim.balloons().begin()->second.title, watch::kAlertTitle);
    // The icon's own record stays the 88-byte one.
    for (const auto* call : f.sim.log().all<platform::sim::Shell_NotifyIconA>()) {
        EXPECT_EQ(call->data.cbSize, 88u);
    }
}

TEST(AlertNotice, TheTextsFitTheirFieldsEvenInUtf8) {
    // A code page of one to three bytes a character: UTF-8 is the widest the client meets.
    for (const char* title : {watch::kAlertTitle, watch::kMoreTitle, tray::kNoTrayTitle}) {
        EXPECT_LT(std::string(title).size(), sizeof(toolkit::NOTIFYICONDATAA_V2::szInfoTitle));
    }
    for (const char* text : {watch::kAlertText, tray::kNoTrayText}) {
        EXPECT_LT(std::string(text).size(), sizeof(toolkit::NOTIFYICONDATAA_V2::szInfo));
    }
}

// How the console opens: from the agent's action to the navigation to the main page.
std::vector<Kind> openingKinds(ClientFixture& f, std::size_t from) {
    std::vector<Kind> kinds;
    for (std::size_t i = from; i < f.sim.log().size(); ++i) {
        const Kind k = Kind::of(f.sim.log()[i].event);
        if (k != platform::sim::kind<BalloonClicked>() &&
            k != platform::sim::kind<Shell_NotifyIconA_V2>()) {
            kinds.push_back(k);
        }
    }
    return kinds;
}

TEST(AlertNotice, AClickOnItOpensTheConsoleAsADoubleClickOnTheIconDoes) {
    ClientFixture f;
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.minimise(f.client->Form2.hWnd());
    f.sim.advance(kCycle);
    ASSERT_EQ(f.sim.balloons().size(), 1u);

    std::size_t from = f.sim.log().size();
    f.sim.clickBalloon();
    ASSERT_GE(f.sim.log().indexOf<BalloonClicked>(), 0);
    const std::vector<Kind> byClick = openingKinds(f, from);
    ASSERT_NE(f.console(), nullptr);
    EXPECT_TRUE(f.console()->visible());
    EXPECT_EQ(f.sim.log().all<Navigate>().back()->url, kMainPage);
    const SetForegroundWindow* front = f.sim.log()[from + 1].as<SetForegroundWindow>();
    ASSERT_NE(front, nullptr) << f.sim.log();
    EXPECT_EQ(front->hWnd, f.loginHandle());
    // The console opened, so the notification is gone; the alert blinks on.
    EXPECT_TRUE(f.sim.balloons().empty());
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());

    f.sim.minimise(f.client->Form2.hWnd());
    from = f.sim.log().size();
    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    EXPECT_EQ(byClick, openingKinds(f, from));
    EXPECT_TRUE(f.console()->visible());
}

TEST(AlertNotice, TheConsoleOpeningWithdrawsItAndTheOtherBalloonReportsDoNothing) {
    ClientFixture f;
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    const std::size_t navigations = f.sim.log().all<Navigate>().size();
    for (const toolkit::UINT report :
         {toolkit::NIN_BALLOONSHOW, toolkit::NIN_BALLOONHIDE, toolkit::NIN_BALLOONTIMEOUT}) {
        f.sim.trayMouse(report);
    }
    EXPECT_EQ(f.sim.log().all<Navigate>().size(), navigations);
    EXPECT_EQ(balloonCalls(f).size(), 1u);

    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    EXPECT_EQ(balloonCalls(f).back(), "withdraw");
    EXPECT_TRUE(f.sim.balloons().empty());
    // Withdrawn once: the end of the alert has nothing left to take away.
    f.answerLengths({0});
    f.sim.advance(kCycle * 2);
    EXPECT_FALSE(f.client->frmMain.Timer1.enabled());
    EXPECT_EQ(balloonCalls(f).size(), 2u);
}

TEST(AlertNotice, TheConsoleBecomingActiveHoweverItCameAboutWithdrawsIt) {
    ClientFixture f;
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    const toolkit::HWND console = f.client->Form2.hWnd();
    // The agent works in another window meanwhile.
    f.sim.activate(f.loginHandle());
    f.sim.advance(kCycle);
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    const std::size_t navigations = f.sim.log().all<Navigate>().size();

    // The window manager, the taskbar or the dock makes the console the active window.
    f.sim.activate(console);
    EXPECT_TRUE(f.sim.balloons().empty());
    EXPECT_EQ(balloonCalls(f).back(), "withdraw");
    // Nothing else of an opening: the page the agent has open stays.
    EXPECT_EQ(f.sim.log().all<Navigate>().size(), navigations);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());

    // A console that is not on the screen (minimised into the tray) withdraws nothing.
    f.sim.minimise(console);
    f.answerLengths({0, 4});
    f.sim.advance(kCycle * 2);
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    f.sim.activate(console);
    EXPECT_EQ(f.sim.balloons().size(), 1u);
}

// The times, after the first chime, of each sound and each notification shown.
struct Reminders {
    std::vector<Millis> sounds;
    std::vector<Millis> shown;
};

Reminders remindersAfter(ClientFixture& f, Millis from) {
    Reminders r;
    for (const LogEntry& entry : f.sim.log()) {
        if (entry.at < from) {
            continue;
        }
        if (entry.as<sndPlaySoundA>()) {
            r.sounds.push_back(entry.at - from);
        }
        if (const auto* call = entry.as<Shell_NotifyIconA_V2>(); call && call->data.szInfo[0]) {
            r.shown.push_back(entry.at - from);
        }
    }
    return r;
}

struct RepeatCase {
    const char* name;
    const char* value;
    Millis every;
};

class Repeat : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(Repeat, ChimesAndShowsAgainAfterTheLastChimeWhileSomethingWaits) {
    const RepeatCase& c = GetParam();
    ClientFixture f;
    f.writeFile("Orvanekf.ini", alerts(std::string("Repeat=") + c.value + "\r\n"));
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    const Millis began = f.sim.clock().now();
    ASSERT_EQ(f.sim.log().all<sndPlaySoundA>().size(), 1u);
    f.sim.advance(3 * c.every + c.every / 2);
    const std::vector<Millis> expected = {0, c.every, 2 * c.every, 3 * c.every};
    const Reminders r = remindersAfter(f, began);
    EXPECT_EQ(r.sounds, expected);
    EXPECT_EQ(r.shown, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Repeat,
                         ::testing::Values(RepeatCase{"Thirty", "30", 30000},
                                           RepeatCase{"TenAtLeast", "3", 10000},
                                           RepeatCase{"Ten", "10", 10000},
                                           RepeatCase{"SpacesAround", " 45 ", 45000}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Repeat, CountsFromTheLastChimeAndStopsWithTheAlert) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", alerts("Repeat=30\r\n"));
    // Five answers of 3 (one chime), then more waits (a chime of its own), then nothing.
    f.answerLengths({3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0});
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    const Millis began = f.sim.clock().now();
    f.sim.advance(kCycle * 20);
    // 15 s: more waits; 45 s: its reminder; 54 s: nothing waits, and the reminders stop.
    const std::vector<Millis> expected = {0, 15000, 45000};
    EXPECT_EQ(remindersAfter(f, began).sounds, expected);
    EXPECT_EQ(balloonCalls(f).back(), "withdraw");
    // No timer of the alert's is left running while nothing waits: the poll's and the duty
    // watch's contact timer, which never fires while polls are answered.
    EXPECT_EQ(f.loginWindow().activeTimers().size(), 2u);
    f.sim.advance(120000);
    EXPECT_EQ(remindersAfter(f, began).sounds, expected);
}

TEST(Repeat, OffByDefaultAndWithoutATimerWhenThereIsNothingToRepeat) {
    for (const char* lines : {"", "Repeat=0\r\n", "Repeat=30\r\nSound=0\r\nNotify=0\r\n"}) {
        SCOPED_TRACE(lines);
        ClientFixture f;
        f.writeFile("Orvanekf.ini", alerts(lines));
        f.answerLengths({}, 3);
        ASSERT_TRUE(f.startAndLogin());
        f.sim.advance(kCycle);
        // The poll's timer, the blinking and the duty watch's contact timer, nothing else.
        EXPECT_EQ(f.loginWindow().activeTimers().size(), 3u);
        f.sim.advance(120000);
        EXPECT_LE(f.sim.log().all<sndPlaySoundA>().size(), 1u);
        EXPECT_LE(f.sim.log().all<Shell_NotifyIconA_V2>().size(), 1u);
    }
}

TEST(AlertSettings, SoundOffKeepsTheBlinkAndTheNotification) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", alerts("Sound=0\r\nRepeat=10\r\n"));
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    const Millis began = f.sim.clock().now();
    f.sim.advance(25000);
    EXPECT_TRUE(f.sim.log().all<sndPlaySoundA>().empty());
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
    EXPECT_EQ(f.client->frmMain.alert.noplay, 1);
    EXPECT_EQ(remindersAfter(f, began).shown, (std::vector<Millis>{0, 10000, 20000}));
}

TEST(AlertNotice, AChimeThatCannotPlayStillLeavesTheNotification) {
    ClientFixture f;
    f.answerLengths({}, 3);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.soundCallFails = true;
    f.sim.advance(kCycle);
    EXPECT_EQ(f.sim.log().all<sndPlaySoundA>().size(), 1u);
    EXPECT_EQ(f.client->frmMain.alert.noplay, 0);
    EXPECT_EQ(balloonCalls(f), std::vector<std::string>{"show " + ansi(watch::kAlertTitle)});
    EXPECT_EQ(f.sim.balloons().size(), 1u);
}

TEST(AlertSettings, NotifyOffKeepsTheBlinkAndTheChime) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", alerts("Notify=0\r\n"));
    f.answerLengths({12, 20, 0});
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle * 2);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
    f.sim.advance(kCycle);
    EXPECT_EQ(f.sim.log().all<sndPlaySoundA>().size(), 2u);
    EXPECT_TRUE(f.sim.log().all<Shell_NotifyIconA_V2>().empty());
}

} // namespace
} // namespace app::test
