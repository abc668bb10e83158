// The login watch: the caption follows the page title once a second until the management
// page's marker shows; then the client moves to the tray, once.

#include "ClientFixture.h"

namespace app::test {
namespace {

using platform::sim::Navigate;
using platform::sim::Shell_NotifyIconA;
using platform::sim::WindowHidden;
using platform::sim::WindowShown;

struct TitleCase {
    const char* name;
    std::string title;
    bool login;
};

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, CountsAsALoginOnlyWithTheExactMarker) {
    const TitleCase& c = GetParam();
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    f.login(c.title);
    EXPECT_EQ(f.client->frmMain.caption(), c.title);
    EXPECT_EQ(f.client->tray.added(), c.login);
    EXPECT_EQ(f.client->frmMain.Timer4.enabled(), !c.login);
    EXPECT_EQ(f.client->frmMain.Timer2.enabled(), c.login);
    EXPECT_EQ(f.loginWindow().visible(), !c.login);
    EXPECT_EQ(f.console() != nullptr && f.console()->visible(), c.login);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Title,
    ::testing::Values(TitleCase{"MarkerAlone", "客服-管理端", true},
                      TitleCase{"AtTheStart", "客服-管理端 - Orvane", true},
                      TitleCase{"InTheMiddle", "Orvane 客服-管理端 首页", true},
                      TitleCase{"AtTheEnd", "Orvane在线客服-客服-管理端", true},
                      TitleCase{"EnDash", "客服–管理端", false},
                      TitleCase{"EmDash", "客服—管理端", false},
                      TitleCase{"FullWidthHyphen", "客服－管理端", false},
                      TitleCase{"SpaceInside", "客服 -管理端", false},
                      TitleCase{"OtherCharacters", "客服中心-管理端", false},
                      TitleCase{"OnlyPart", "客服-管理", false}, TitleCase{"Empty", "", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(LoginWatch, TheCaptionFollowsThePageTitleTickByTick) {
    ClientFixture f;
    f.sim.pageLoadMs = 1500;
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.client->frmMain.caption(), "Orvane在线客服客户端");
    f.sim.advance(1000);
    // The page is not there yet: the caption takes the empty title the browser reports.
    EXPECT_EQ(f.client->frmMain.caption(), "");
    f.sim.advance(1000);
    EXPECT_EQ(f.client->frmMain.caption(), "客服登录");
}

TEST(LoginWatch, TheLoginMovesTheClientToTheTrayOnce) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    platform::sim::SimPlatform& sim = f.sim;
    const platform::sim::SimLog& log = sim.log();
    const long add = log.indexOf<Shell_NotifyIconA>(
        [](const Shell_NotifyIconA& e) { return e.message == toolkit::NIM_ADD; });
    const long hide =
        log.indexOf<WindowHidden>([&](const WindowHidden& e) { return e.hWnd == f.loginHandle(); });
    const long show = log.indexOf<WindowShown>(
        [&](const WindowShown& e) { return e.hWnd == f.client->Form2.hWnd(); });
    const long main = log.indexOf<Navigate>([](const Navigate& e) { return e.url == kMainPage; });
    EXPECT_LT(add, hide);
    EXPECT_LT(hide, show);
    EXPECT_LT(show, main);
    EXPECT_EQ(f.consoleBrowser()->navigations(), std::vector<std::string>{kMainPage});

    // After the login the caption keeps the title of that moment, and nothing repeats.
    f.loginBrowser().showPage(kLoginPage, "另一页");
    sim.advance(10000);
    EXPECT_EQ(f.client->frmMain.caption(), kManagementTitle);
    EXPECT_EQ(sim.log().all<Navigate>().size(), 2u);
    EXPECT_EQ(f.loginBrowser().navigations(), std::vector<std::string>{kLoginPage});
}

TEST(LoginWatch, AFailureAfterTheMarkerLeavesTheWatchRunningAndTheNextTickDoesItAll) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    // The console's browser refuses the first navigation to the main page.
    f.client->Form2.load();
    f.sim.browser(f.client->Form2.hWnd())->failNextNavigation = true;
    f.sim.advance(1000);
    f.login();
    const bool failed = f.client->frmMain.Timer4.enabled();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(f.client->tray.added());
    EXPECT_TRUE(f.client->frmMain.Timer2.enabled());
    EXPECT_FALSE(f.loginWindow().visible());
    EXPECT_TRUE(f.consoleBrowser()->navigations().empty());

    // The next tick runs every step again: the shell refuses the second add, unnoticed.
    f.sim.advance(1000);
    EXPECT_FALSE(f.client->frmMain.Timer4.enabled());
    EXPECT_EQ(f.sim.log().all<Shell_NotifyIconA>().size(), 2u);
    EXPECT_EQ(f.sim.trayIcons().size(), 1u);
    EXPECT_EQ(f.consoleBrowser()->navigations(), std::vector<std::string>{kMainPage});
    EXPECT_TRUE(f.console()->visible());
}

} // namespace
} // namespace app::test
