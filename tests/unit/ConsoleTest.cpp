// The console window: opened on the main page, hidden when minimised, created anew after it
// was closed.

#include "ClientFixture.h"

namespace app::test {
namespace {

using platform::sim::LoadPicture;

// The console is driven through login, minimise, close and tray double-click, and judged by its
// window, its browser's navigations and the simulator's log. Login already opens it once, so each
// test starts with a loaded Form2 and one navigation. Minimising keeps the window and its handle;
// closing unloads both, and the next opening starts again with a fresh browser. The length is
// passed with the bytes below because the zero among them would otherwise end the string early.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);

TEST(Console, OpeningWhileShownReloadsTheMainPageAndBringsItToTheFront) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // Cleared so that the final check can only be met by OpenConsole itself.
    f.sim.foreground = 0;
    f.sim.guard([&] { console::OpenConsole(f.client->Form2); });
    EXPECT_EQ(f.consoleBrowser()->navigations().size(), 2u);
    EXPECT_EQ(f.sim.foreground, f.client->Form2.hWnd());
}

TEST(Console, MinimisingHidesItAndTheNextOpeningShowsItInPlace) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    platform::sim::SimWindow* console = f.console();
    // Moved first, so that a reopening which laid the window out afresh would show in its frame.
    f.sim.guard([&] { f.client->Form2.setLeft(600); });
    const toolkit::PixelRect place = console->frame();
    f.sim.minimise(f.client->Form2.hWnd());
    EXPECT_FALSE(console->visible());
    EXPECT_FALSE(console->hasTaskbarButton());
    EXPECT_EQ(console->windowState(), 0);
    EXPECT_TRUE(f.client->Form2.isLoaded());

    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    EXPECT_EQ(f.console(), console);
    EXPECT_TRUE(console->visible());
    EXPECT_EQ(console->windowState(), 0);
    EXPECT_EQ(console->frame().x, place.x);
    EXPECT_EQ(console->frame().y, place.y);
    // One navigation from login and one from the double-click: the window is reused, but its page
    // is loaded again.
    EXPECT_EQ(f.consoleBrowser()->navigations().size(), 2u);
}

TEST(Console, ClosingUnloadsItAndTheNextOpeningCreatesItAnew) {
    ClientFixture f;
    // Must come before the login, which opens the console and loads the picture.
    f.writeFile("exit.jpg", kJpeg);
    ASSERT_TRUE(f.startAndLogin());
    const toolkit::HWND first = f.client->Form2.hWnd();
    EXPECT_TRUE(f.client->Form2.Picture1.hasPicture());
    f.sim.clickCloseBox(first);
    EXPECT_FALSE(f.client->Form2.isLoaded());
    EXPECT_EQ(f.sim.window(first), nullptr);
    EXPECT_EQ(f.sim.log().all<LoadPicture>().size(), 1u);

    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    ASSERT_TRUE(f.client->Form2.isLoaded());
    EXPECT_NE(f.client->Form2.hWnd(), first);
    EXPECT_TRUE(f.console()->visible());
    // The picture is loaded once for each creation of the form, not kept from the closed one.
    EXPECT_EQ(f.sim.log().all<LoadPicture>().size(), 2u);
    EXPECT_EQ(f.sim.log().all<LoadPicture>().back()->path, f.sim.appPath() + "\\exit.jpg");
    // A new browser, sent to the main page once.
    EXPECT_EQ(f.consoleBrowser()->navigations(), std::vector<std::string>{kMainPage});
}

TEST(Console, ClosingOrMinimisingItLeavesThePollAndTheTrayAlone) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.responder = [](const std::string&) { return platform::sim::HttpAnswer{"1", 50}; };
    f.sim.minimise(f.client->Form2.hWnd());
    f.sim.clickCloseBox(f.client->Form2.hWnd());
    // Counted after both actions, so the growth over the next 9000 ms, three poll cycles, comes
    // from polling without a console. The transfer belongs to the login window.
    const long polls = f.sim.transfer(f.loginHandle())->requestCount();
    f.sim.advance(9000);
    EXPECT_FALSE(f.sim.ended());
    EXPECT_GT(f.sim.transfer(f.loginHandle())->requestCount(), polls);
    EXPECT_TRUE(f.client->frmMain.Timer1.enabled());
    EXPECT_EQ(f.sim.trayIcons().size(), 1u);
}

TEST(Console, AMissingOrBrokenPictureLeavesTheBoxEmptyAndTheOpeningGoesOn) {
    // The cast gives all three elements one type, which the braced list needs. They stand for no
    // file, an empty file and a file that is no image.
    for (const char* content : {static_cast<const char*>(nullptr), "", "not a picture"}) {
        SCOPED_TRACE(content ? content : "missing");
        ClientFixture f;
        if (content) {
            f.writeFile("exit.jpg", content);
        }
        ASSERT_TRUE(f.startAndLogin());
        EXPECT_FALSE(f.client->Form2.Picture1.hasPicture());
        EXPECT_TRUE(f.console()->visible());
        EXPECT_EQ(f.consoleBrowser()->navigations(), std::vector<std::string>{kMainPage});
    }
}

} // namespace
} // namespace app::test
