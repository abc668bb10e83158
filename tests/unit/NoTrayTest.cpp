// A desktop where no notification area can show the icon: the client says so once, the console
// stays in the taskbar when minimised, and it asks for attention while an alert lasts; a tray
// that appears later makes the client behave as with a tray from the start.

#include "ClientFixture.h"
#include "tray/TrayBalloon.h"
#include "watch/AlertNotice.h"

#include <set>

namespace app::test {
namespace {

using platform::sim::FlashWindowEx;
using platform::sim::Millis;
using platform::sim::Shell_NotifyIconA_V2;

constexpr Millis kCycle = 3000;
constexpr toolkit::DWORD kAsk = toolkit::FLASHW_ALL | toolkit::FLASHW_TIMERNOFG;

// A client that logs in on a desktop without a tray, whose notifications need none (a Linux
// desktop) unless `windowsLike`.
struct NoTray : ClientFixture {
    explicit NoTray(bool windowsLike = false) {
        sim.trayAvailable = false;
        sim.balloonsNeedTheIcon = windowsLike;
    }
    toolkit::HWND consoleHandle() { return client->Form2.hWnd(); }
    std::vector<std::pair<toolkit::HWND, toolkit::DWORD>> flashes() {
        std::vector<std::pair<toolkit::HWND, toolkit::DWORD>> all;
        for (const FlashWindowEx* call : sim.log().all<FlashWindowEx>()) {
            EXPECT_EQ(call->info.cbSize, 20u);
            EXPECT_EQ(call->info.uCount, 0u);
            EXPECT_EQ(call->info.dwTimeout, 0u);
            all.emplace_back(call->info.hwnd, call->info.dwFlags);
        }
        return all;
    }
    std::size_t noTrayNotices() {
        std::size_t n = 0;
        for (const Shell_NotifyIconA_V2* call : sim.log().all<Shell_NotifyIconA_V2>()) {
            n += std::string(call->data.szInfo) == toolkit::system().toAnsi(tray::kNoTrayText);
        }
        return n;
    }
};

TEST(NoTray, TheClientSaysSoOnceInANotification) {
    for (const bool windowsLike : {false, true}) {
        SCOPED_TRACE(windowsLike ? "a balloon needs the icon" : "a notification needs none");
        NoTray f(windowsLike);
        ASSERT_TRUE(f.startAndLogin());
        EXPECT_FALSE(f.client->tray.inTray());
        EXPECT_TRUE(f.sim.trayIcons().empty());
        EXPECT_EQ(f.noTrayNotices(), 1u);
        EXPECT_EQ(f.sim.balloons().size(), windowsLike ? 0u : 1u);
        // The console opens after the login all the same, and the notice stays up.
        ASSERT_NE(f.console(), nullptr);
        EXPECT_TRUE(f.console()->visible());
        // A new taskbar whose add still fails says nothing again.
        f.sim.recreateTaskbar();
        EXPECT_EQ(f.noTrayNotices(), 1u);
    }
}

TEST(NoTray, NotifyOffKeepsEvenThisNoticeAwayButNotTheRest) {
    NoTray f;
    f.writeFile("Orvanekf.ini", "[Alerts]\r\nNotify=0\r\n");
    f.answerLengths({4});
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    EXPECT_TRUE(f.sim.log().all<Shell_NotifyIconA_V2>().empty());
    EXPECT_TRUE(f.sim.asksForAttention(f.consoleHandle()));
}

TEST(NoTray, WithATrayNothingOfThisHappens) {
    ClientFixture f;
    f.answerLengths({4, 4, 0});
    ASSERT_TRUE(f.startAndLogin());
    EXPECT_TRUE(f.client->tray.inTray());
    f.sim.advance(kCycle * 3);
    EXPECT_TRUE(f.sim.log().all<FlashWindowEx>().empty());
    EXPECT_EQ(f.sim.log().all<Shell_NotifyIconA_V2>().size(), 2u); // the alert's, and away
}

TEST(NoTray, MinimisingTheConsoleKeepsItInTheTaskbarAndClosingStillUnloadsIt) {
    NoTray f;
    ASSERT_TRUE(f.startAndLogin());
    const toolkit::HWND console = f.consoleHandle();
    f.sim.minimise(console);
    ASSERT_NE(f.console(), nullptr);
    EXPECT_TRUE(f.console()->visible());
    EXPECT_TRUE(f.console()->hasTaskbarButton());
    EXPECT_EQ(f.console()->windowState(), 1);

    // An opening brings it back in its normal state.
    f.sim.broadcast("Orvanekf.ShowYourself");
    EXPECT_EQ(f.console()->windowState(), 0);
    EXPECT_TRUE(f.console()->visible());

    f.sim.clickCloseBox(console);
    EXPECT_FALSE(f.client->Form2.isLoaded());
    EXPECT_FALSE(f.sim.ended());
}

TEST(NoTray, TheConsoleAsksForAttentionWhileTheAlertLasts) {
    // Where the balloon needs the icon, the alert's notification cannot show either.
    NoTray f(true);
    f.answerLengths({5, 5, 9, 0, 0});
    ASSERT_TRUE(f.startAndLogin());
    const toolkit::HWND console = f.consoleHandle();
    f.sim.advance(kCycle);
    EXPECT_TRUE(f.sim.asksForAttention(console));
    f.sim.advance(kCycle * 2); // the alert goes on, more waits: no second request
    using Flashes = std::vector<std::pair<toolkit::HWND, toolkit::DWORD>>;
    EXPECT_EQ(f.flashes(), (Flashes{{console, kAsk}}));
    f.sim.advance(kCycle);
    EXPECT_FALSE(f.sim.asksForAttention(console));
    EXPECT_EQ(f.flashes(), (Flashes{{console, kAsk}, {console, toolkit::FLASHW_STOP}}));
    f.sim.advance(kCycle);
    EXPECT_EQ(f.flashes().size(), 2u);
}

TEST(NoTray, AClosedConsoleAsksWhenItOpensAgainDuringTheAlert) {
    NoTray f(true);
    f.answerLengths({}, 5);
    ASSERT_TRUE(f.startAndLogin());
    f.sim.clickCloseBox(f.consoleHandle());
    ASSERT_FALSE(f.client->Form2.isLoaded());
    f.sim.advance(kCycle);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
    EXPECT_TRUE(f.sim.log().all<FlashWindowEx>().empty());
    // Asking for a console that is not there must not bring it back by itself.
    EXPECT_FALSE(f.client->Form2.isLoaded());

    f.sim.broadcast("Orvanekf.ShowYourself"); // a second start, say
    ASSERT_NE(f.console(), nullptr);
    const toolkit::HWND reopened = f.consoleHandle();
    EXPECT_TRUE(f.sim.asksForAttention(reopened));

    // Closed again while it asks: the end of the alert has nobody to tell.
    f.sim.clickCloseBox(reopened);
    f.answerLengths({0});
    f.sim.advance(kCycle);
    EXPECT_FALSE(f.client->frmMain.Timer1.enabled());
    EXPECT_EQ(f.flashes().size(), 1u);
}

TEST(NoTray, TheConsoleAsksForAttentionOnlyWhereTheAlertsNotificationCannotShow) {
    struct Case {
        const char* name;
        const char* settings;
        bool windowsLike;  // a balloon needs the icon
        bool server;       // a notification server shows notices
        bool refusedLater; // the server turns the notification down after the call
        bool asks;
    };
    const Case cases[] = {
        {"the notification shows", "", false, true, false, false},
        {"Notify=0", "[Alerts]\r\nNotify=0\r\n", false, true, false, true},
        {"no notification server", "", false, false, false, true},
        {"a balloon that needs the icon", "", true, true, false, true},
        {"the server refused it", "", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoTray f(c.windowsLike);
        f.sim.notificationServer = c.server;
        f.sim.separateNotices = !c.windowsLike;
        f.writeFile("Orvanekf.ini", c.settings);
        f.answerLengths({}, 5);
        ASSERT_TRUE(f.startAndLogin());
        f.sim.advance(kCycle);
        if (c.refusedLater) {
            EXPECT_FALSE(f.sim.asksForAttention(f.consoleHandle()));
            // The platform reports it as a balloon that went unseen.
            f.sim.send(f.loginHandle(), toolkit::WM_MOUSEMOVE, 1,
                       static_cast<toolkit::LPARAM>(toolkit::NIN_BALLOONTIMEOUT));
        }
        EXPECT_EQ(f.sim.asksForAttention(f.consoleHandle()), c.asks) << f.sim.log();
        // A visitor who still waits a cycle later asks no more than once.
        f.sim.advance(kCycle);
        EXPECT_EQ(f.flashes().size(), c.asks ? 1u : 0u);
    }
}

TEST(NoTray, TheNoticesOfEachKindKeepTheirOwnNotificationWhereTheyShowApart) {
    NoTray f;
    f.sim.separateNotices = true;
    f.answerLengths({5, 0});
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    std::set<std::string> titles;
    for (const auto& [key, balloon] : f.sim.balloons()) {
        titles.insert(balloon.title);
    }
    EXPECT_EQ(titles, (std::set<std::string>{tray::kNoTrayTitle, watch::kAlertTitle}));
    // The alert's end takes its own notification away, and only that.
    f.sim.advance(kCycle);
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    EXPECT_EQ(f.sim.balloons().begin()->second.text, tray::kNoTrayText);
}

TEST(NoTray, ATrayThatAppearsLaterTakesTheIconAndTheClientBehavesAsToday) {
    NoTray f;
    f.answerLengths({0, 6, 0});
    ASSERT_TRUE(f.startAndLogin());
    f.sim.trayAvailable = true;
    f.sim.recreateTaskbar();
    EXPECT_TRUE(f.client->tray.inTray());
    EXPECT_EQ(f.sim.trayIcons().size(), 1u);

    f.sim.minimise(f.consoleHandle());
    EXPECT_FALSE(f.console()->visible());
    f.sim.advance(kCycle * 3);
    EXPECT_TRUE(f.sim.log().all<FlashWindowEx>().empty());
    EXPECT_EQ(f.noTrayNotices(), 1u);
}

} // namespace
} // namespace app::test
