// The console's zoom, kept in the settings file, and which browser keys each window has.

#include "ClientFixture.h"
#include "toolkit/Zoom.h"

namespace app::test {
namespace {

using toolkit::BrowserKey;

// Text that is not wholly a number falls back to 100, so "125%" gives 100 rather than 125, while a
// number out of range is clamped: 1000 becomes 300 and -5 becomes 50.
TEST(ConsoleZoom, TheStoredZoomIsReadWithinItsBounds) {
    struct Case {
        const char* file;
        int zoom;
    };
    const Case cases[] = {
        {"", 100},
        {"[Console]\r\nZoom=150\r\n", 150},
        {"[Console]\r\nZoom= 80 \r\n", 80},
        {"[Console]\r\nZoom=1000\r\n", 300},
        {"[Console]\r\nZoom=-5\r\n", 50},
        {"[Console]\r\nZoom=abc\r\n", 100},
        {"[Console]\r\nZoom=125%\r\n", 100},
        {"[Console]\r\nZoom=\r\n", 100},
        {"[Other]\r\nZoom=150\r\n", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ClientFixture f;
        // The empty row writes no file at all, so it covers a start without stored settings.
        if (*c.file) {
            f.writeFile("Orvanekf.ini", c.file);
        }
        ASSERT_TRUE(f.startAndLogin());
        EXPECT_EQ(f.consoleBrowser()->zoom(), c.zoom);
    }
}

TEST(ConsoleZoom, TheAgentsZoomIsWrittenAtOnceKeepingTheFileAndComesBackAtTheNextStart) {
    const std::string before = "; agent's notes\r\n[Position]\r\nLeft=450\r\nTop=300\r\n";
    // Declared outside the block so that the text outlives the first client, which is destroyed
    // before the next one starts.
    std::string saved;
    {
        ClientFixture first;
        first.writeFile("Orvanekf.ini", before);
        ASSERT_TRUE(first.startAndLogin());
        first.sim.guard([&] { first.consoleBrowser()->events()->zoomChanged(175); });
        saved = first.readFile("Orvanekf.ini");
        // Read back without advancing the clock and with the client still running, so a write put
        // off to a timer or to the exit would fail here. The new section goes after the old text,
        // which stays byte for byte.
        EXPECT_EQ(saved, before + "[Console]\r\nZoom=175\r\n");
        // A console closed and opened again keeps it.
        first.sim.clickCloseBox(first.client->Form2.hWnd());
        first.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
        // consoleBrowser() is null while Form2 is not loaded, so this must come before the
        // dereference.
        ASSERT_NE(first.consoleBrowser(), nullptr);
        EXPECT_EQ(first.consoleBrowser()->zoom(), 175);
    }
    ClientFixture next;
    next.writeFile("Orvanekf.ini", saved);
    ASSERT_TRUE(next.startAndLogin());
    EXPECT_EQ(next.consoleBrowser()->zoom(), 175);
    // The login window's browser is not zoomed.
    EXPECT_EQ(next.loginBrowser().zoom(), 100);
}

TEST(BrowserKeys, TheConsoleHasEveryKeyAndTheLoginWindowTheReloadAlone) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    toolkit::BrowserEvents* console = f.consoleBrowser()->events();
    toolkit::BrowserEvents* login = f.loginBrowser().events();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(login, nullptr);
    for (BrowserKey key :
         {BrowserKey::Reload, BrowserKey::Find, BrowserKey::ZoomIn, BrowserKey::ZoomOut,
          BrowserKey::ZoomNormal, BrowserKey::Print, BrowserKey::Back, BrowserKey::Forward}) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_TRUE(console->browserKeyPressed(key));
        // The login window's handler must return false for the other seven keys.
        EXPECT_EQ(login->browserKeyPressed(key), key == BrowserKey::Reload);
    }
}

TEST(Zoom, TheKeysStepThroughTheLevelsAndStopAtTheEnds) {
    std::vector<int> up = {toolkit::kZoomMin};
    while (up.back() != toolkit::kZoomMax) {
        up.push_back(toolkit::zoomedIn(up.back()));
        // Ends the loop if zoomedIn stops rising before kZoomMax; the 13 expected levels stay well
        // below 20.
        ASSERT_LT(up.size(), 20u);
    }
    EXPECT_EQ(up, (std::vector<int>{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300}));
    EXPECT_EQ(toolkit::zoomedIn(300), 300);
    EXPECT_EQ(toolkit::zoomedOut(50), 50);
    EXPECT_EQ(toolkit::zoomedOut(100), 90);
    // A level between two (a stored 130) steps to its neighbours.
    EXPECT_EQ(toolkit::zoomedIn(130), 150);
    // Rounding 130 to the nearest level first would give 125 and then step out to 110, skipping a
    // level.
    EXPECT_EQ(toolkit::zoomedOut(130), 125);
}

} // namespace
} // namespace app::test
