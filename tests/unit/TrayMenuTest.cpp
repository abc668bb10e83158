// The tray icon's mouse events and its popup menu.

#include "ClientFixture.h"

namespace app::test {
namespace {

using platform::sim::SetForegroundWindow;

// One row of the mouse table: menu says whether the message must open the popup, console whether
// it must make the console's browser navigate once more. A row with both false must leave the log
// without a foreground call for the login window.
struct MouseCase {
    toolkit::UINT message;
    bool menu;
    bool console;
};

class TrayMouse : public ::testing::TestWithParam<float> {};

TEST_P(TrayMouse, OnlyTheRightPressAndTheLeftDoubleClickDoAnything) {
    const std::vector<MouseCase> cases = {
        {toolkit::WM_MOUSEMOVE, false, false},       {toolkit::WM_LBUTTONDOWN, false, false},
        {toolkit::WM_LBUTTONUP, false, false},       {toolkit::WM_LBUTTONDBLCLK, false, true},
        {toolkit::WM_RBUTTONDOWN, true, false},      {toolkit::WM_RBUTTONUP, false, false},
        {toolkit::WM_RBUTTONDOWN + 3, false, false}, // the middle button's double click
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.message);
        platform::sim::Options options;
        options.twipsPerPixelX = options.twipsPerPixelY = GetParam();
        // A fresh client for each row keeps the popup count, the navigations and the log from
        // carrying over into the next one.
        ClientFixture f(options);
        ASSERT_TRUE(f.startAndLogin());
        int popups = 0;
        f.sim.onPopup = [&](platform::sim::SimMenu&) { ++popups; };
        f.sim.trayMouse(c.message);
        EXPECT_EQ(popups, c.menu ? 1 : 0);
        // The login itself accounts for one navigation, so the double click brings the count to 2
        // and the other messages leave it at 1.
        EXPECT_EQ(f.consoleBrowser()->navigations().size(), c.console ? 2u : 1u);
        // The search covers the whole log, start-up and login included, and gives a negative index
        // when nothing matches.
        const long foreground = f.sim.log().indexOf<SetForegroundWindow>(
            [&](const SetForegroundWindow& e) { return e.hWnd == f.loginHandle(); });
        EXPECT_EQ(foreground >= 0, c.menu || c.console);
    }
}

// The parameter is the screen's twips per pixel; the names say the scale as dots per inch.
INSTANTIATE_TEST_SUITE_P(Scales, TrayMouse, ::testing::Values(15.0f, 12.0f), [](const auto& row) {
    // An inch has 1440 twips: 1440 / 15 = 96 and 1440 / 12 = 120. A third scale needs its own name
    // here, since it would otherwise repeat At120Dpi and test names must be unique.
    return row.param == 15.0f ? "At96Dpi" : "At120Dpi";
});

TEST(TrayMenu, OpensWithHideDisabledAndShowEnabledAfterTheLogin) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    std::vector<std::pair<std::string, bool>> seen;
    // The handler runs inside trayMouse, so seen is complete when that call returns.
    f.sim.onPopup = [&](platform::sim::SimMenu& menu) {
        for (const toolkit::MenuItemSpec& item : menu.items()) {
            seen.emplace_back(item.caption, item.enabled);
        }
    };
    f.sim.trayMouse(toolkit::WM_RBUTTONDOWN);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"隐藏(&H)", false}, {"显示(&S)", true}, {"-", true},
        {"打开(&F)", true},  {"-", true},        {"退出(&E)", true}};
    EXPECT_EQ(seen, expected);
}

TEST(TrayMenu, TheEnablingFollowsTheLoginWindowsVisibility) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.client->frmMain.show();
    bool hide = false;
    bool show = true;
    f.sim.onPopup = [&](platform::sim::SimMenu& menu) {
        // Both states are read before anything is chosen, because choosing Hide changes the
        // visibility they follow.
        hide = menu.isEnabled("隐藏(&H)");
        show = menu.isEnabled("显示(&S)");
        // A separator and a disabled item both refuse the choice.
        EXPECT_FALSE(menu.choose("-"));
        EXPECT_FALSE(menu.choose("显示(&S)"));
        EXPECT_TRUE(menu.choose("隐藏(&H)"));
    };
    f.sim.trayMouse(toolkit::WM_RBUTTONDOWN);
    EXPECT_TRUE(hide);
    EXPECT_FALSE(show);
    EXPECT_FALSE(f.loginWindow().visible());
}

TEST(TrayMenu, HideWhileHiddenChangesNothing) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    const std::size_t icons = f.sim.trayIcons().size();
    // With the login window hidden the item is disabled, so it is enabled by hand and its command
    // sent directly, without a popup.
    f.sim.guard([&] { f.client->frmMain.mnuPopupHide.setEnabled(true); });
    f.sim.send(f.loginHandle(), toolkit::WM_COMMAND, f.client->frmMain.mnuPopupHide.commandId());
    EXPECT_FALSE(f.loginWindow().visible());
    EXPECT_TRUE(f.console()->visible());
    EXPECT_EQ(f.sim.trayIcons().size(), icons);
    EXPECT_TRUE(f.client->frmMain.Timer2.enabled() || f.client->frmMain.Timer3.enabled());
}

TEST(TrayMenu, ShowOpenAndTheDoubleClickEachReloadTheMainPage) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // Moving to another page first makes the return to the main page observable.
    f.consoleBrowser()->showPage(common::pageAddress("visitor.asp"), "访客");
    for (const char* item : {"显示(&S)", "打开(&F)"}) {
        f.sim.onPopup = [&](platform::sim::SimMenu& menu) { EXPECT_TRUE(menu.choose(item)); };
        f.sim.trayMouse(toolkit::WM_RBUTTONDOWN);
    }
    // The last handler refers to the loop's item, which no longer exists here.
    f.sim.onPopup = nullptr;
    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    // Four entries: the login, Show, Open and the double click; showPage adds none.
    EXPECT_EQ(f.consoleBrowser()->navigations(), std::vector<std::string>(4, kMainPage));
    // The address is read only after the clock has moved on, unlike the navigations, which are
    // recorded at once.
    f.sim.advance(500);
    EXPECT_EQ(f.consoleBrowser()->url(), kMainPage);
}

TEST(TrayMenu, TimersKeepTickingWhileTheMenuIsOpen) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.responder = [](const std::string&) { return platform::sim::HttpAnswer{"1", 50}; };
    long polls = 0;
    f.sim.onPopup = [&](platform::sim::SimMenu&) {
        const long before = f.sim.transfer(f.loginHandle())->requestCount();
        // Time advances within the handler, while the menu is still open; subtracting the earlier
        // count leaves out the login's requests.
        f.sim.advance(9000);
        polls = f.sim.transfer(f.loginHandle())->requestCount() - before;
    };
    f.sim.trayMouse(toolkit::WM_RBUTTONDOWN);
    // A second request shows that polling repeats, not just that one pending tick got through.
    EXPECT_GE(polls, 2);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
}

TEST(TrayMenu, ExitEndsTheClient) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.onPopup = [&](platform::sim::SimMenu& menu) { EXPECT_TRUE(menu.choose("退出(&E)")); };
    f.sim.trayMouse(toolkit::WM_RBUTTONDOWN);
    // These checks read the simulation and the disk, not the client that has just ended.
    EXPECT_TRUE(f.sim.ended());
    EXPECT_TRUE(f.sim.trayIcons().empty());
    EXPECT_TRUE(f.fileExists("Orvanekf.ini"));
}

} // namespace
} // namespace app::test
