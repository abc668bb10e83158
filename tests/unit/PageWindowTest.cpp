// What the pages of the client's windows may do: where the agent's clicks go (the client's own
// page windows, the desktop's programs, nowhere), the page windows' lives, and the permissions.

#include "console/PageWindow.h"

#include "ClientFixture.h"
#include "common/SiteOrigin.h"

#include <algorithm>
#include <tuple>

namespace app::test {
namespace {

using platform::sim::LogEvent;
using platform::sim::SetWindowPos;
using platform::sim::ShellExecuteA;
using platform::sim::SimBrowser;

// The help desk's own site, as the client's address names it.
std::string own(const std::string& path) {
    // The path is glued straight onto the origin, so callers pass one that starts with a slash.
    return common::originOf(kMainPage) + path;
}

// Each call asks the client afresh, so a list taken before a window opens or closes is out of date
// afterwards. Tests that read index 1 as the window opened second count on opening order.
std::vector<console::PageWindow*> pageWindows(ClientFixture& f) {
    return f.client->Form2.pageWindows().openWindows();
}

// The lookup goes by window handle and its result is dereferenced at once, so the window must
// still be open and have its browser.
SimBrowser& browserOf(ClientFixture& f, console::PageWindow& window) {
    return *f.sim.browser(window.hWnd());
}

// How the page asks: a link followed plainly, a link that names a target, or window.open with or
// without a user's click behind it. The last two differ in a single flag, and that flag decides
// whether a window may open at all.
enum class Action { Click, ClickWithTarget, OpenFromClick, OpenFromScript };
// Where the request must end up. The test derives its expectations on address, page windows,
// desktop calls and log lines from this one value, so a new row needs no checks of its own.
enum class Goes { InPlace, PageWindow, Desktop, Nowhere };

struct LinkCase {
    const char* name;
    std::string url;
    Action action;
    Goes goes;
};

// The two zeros given to windowOpen are the width and height, meaning that the page names no size.
void act(SimBrowser& browser, const LinkCase& c) {
    switch (c.action) {
    case Action::Click:
        browser.click(c.url, false);
        break;
    case Action::ClickWithTarget:
        browser.click(c.url, true);
        break;
    case Action::OpenFromClick:
        browser.windowOpen(c.url, 0, 0, true);
        break;
    case Action::OpenFromScript:
        browser.windowOpen(c.url, 0, 0, false);
        break;
    }
}

// Every row gets a new client, so windows, desktop calls and log lines left by one link cannot be
// counted for the next.
TEST(PageLinks, EachClickGoesToAPageWindowTheDesktopOrNowhereByItsSiteAndScheme) {
    const std::string chat = own("/Lumrek/chat.asp?id=3");
    std::string shouted = chat;
    std::transform(shouted.begin(), shouted.begin() + static_cast<long>(shouted.find("/Lumrek")),
                   shouted.begin(), [](unsigned char c) { return static_cast<char>(toupper(c)); });
    const std::vector<LinkCase> cases = {
        {"own site in place", chat, Action::Click, Goes::InPlace},
        {"own site with a target", chat, Action::ClickWithTarget, Goes::PageWindow},
        {"own site, window.open from a click", chat, Action::OpenFromClick, Goes::PageWindow},
        {"own site, window.open from a script", chat, Action::OpenFromScript, Goes::Nowhere},
        {"own site written in capitals", shouted, Action::ClickWithTarget, Goes::PageWindow},
        {"an empty window for its opener", "about:blank", Action::OpenFromClick, Goes::PageWindow},
        {"a script link of the page", "javascript:openChat(3)", Action::Click, Goes::InPlace},
        {"other site in place", "https://shop.example/order?id=7", Action::Click, Goes::Desktop},
        {"other site with a target", "http://shop.example/", Action::ClickWithTarget,
         Goes::Desktop},
        {"other site, window.open from a click", "http://shop.example/", Action::OpenFromClick,
         Goes::Desktop},
        {"other site, window.open from a script", "http://shop.example/", Action::OpenFromScript,
         Goes::Nowhere},
        {"own host on another port", common::originOf(kMainPage) + ":8443/Lumrek/", Action::Click,
         Goes::Desktop},
        {"own host behind a user name", "http://localhost@shop.example/", Action::Click,
         Goes::Desktop},
        {"own site over the other scheme",
         (kMainPage.starts_with("https:") ? "http" : "https") +
             kMainPage.substr(kMainPage.find(':')),
         Action::ClickWithTarget, Goes::Desktop},
        {"a mail address", "mailto:visitor@shop.example?subject=Order", Action::Click,
         Goes::Desktop},
        {"a file", "file:///C:/Windows/win.ini", Action::Click, Goes::Nowhere},
        {"a share", "smb://fileserver/share", Action::ClickWithTarget, Goes::Nowhere},
        {"data", "data:text/html,<p>hi</p>", Action::ClickWithTarget, Goes::Nowhere},
        {"a script in a new window", "javascript:alert(1)", Action::ClickWithTarget, Goes::Nowhere},
        {"a registered handler", "ms-settings:display", Action::Click, Goes::Nowhere},
        {"a search", "search-ms:query=invoice&crumb=location:C:", Action::Click, Goes::Nowhere},
        {"an unknown scheme", "zz-unknown:thing", Action::OpenFromClick, Goes::Nowhere},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.startAndLogin());
        f.sim.advance(1000);
        // Logging in writes entries of its own, so the log is emptied once the client has settled;
        // the counts below then belong to this one link.
        f.sim.log().clear();
        SimBrowser& console = *f.consoleBrowser();
        // A copy, because the browser's address may change with the click and the old one is
        // needed for the comparison.
        const std::string consolePage = console.url();
        ASSERT_EQ(consolePage, kMainPage);

        f.sim.guard([&] { act(console, c); });
        f.sim.advance(1000);

        const auto opened = f.sim.log().all<ShellExecuteA>();
        const auto logged = f.sim.log().all<LogEvent>();
        const auto windows = pageWindows(f);
        // For the script link this means that the simulated browser reports the javascript address
        // itself as its url.
        EXPECT_EQ(console.url(), c.goes == Goes::InPlace ? c.url : consolePage);
        EXPECT_EQ(windows.size(), c.goes == Goes::PageWindow ? 1u : 0u);
        // The size is tested again because a failed EXPECT lets the test run on, and reading the
        // first element of an empty list would be undefined.
        if (c.goes == Goes::PageWindow && windows.size() == 1) {
            EXPECT_EQ(browserOf(f, *windows[0]).url(), c.url);
        }
        // An ASSERT, since the block below reads the first entry.
        ASSERT_EQ(opened.size(), c.goes == Goes::Desktop ? 1u : 0u);
        if (c.goes == Goes::Desktop) {
            EXPECT_EQ(opened[0]->operation, "open");
            EXPECT_EQ(opened[0]->file, c.url);
            // The address travels whole as the file to open, with no parameters beside it.
            EXPECT_EQ(opened[0]->parameters, std::nullopt);
        }
        // Nowhere has two forms. A link the agent clicked leaves one log line, so a dead click can
        // be explained; a window.open from a script is dropped silently. The file row therefore
        // expects one line, the script rows none.
        const bool refused = c.goes == Goes::Nowhere && c.action != Action::OpenFromScript;
        ASSERT_EQ(logged.size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_NE(logged[0]->text.find("refused"), std::string::npos);
        }
    }
}

// Each of the three links is refused and must leave exactly one line, in click order, which is why
// the lines can be checked by index.
TEST(PageLinks, TheLineForARefusedLinkLeavesOutItsQueryAndAScriptsText) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.log().clear();
    // The first link carries a query and a fragment, the second a script's text, and the third a
    // line break that could make one entry look like two.
    f.sim.guard([&] {
        f.consoleBrowser()->click("file:///C:/Users/agent/report.txt?token=s3cr3t#part", false);
        f.consoleBrowser()->click("javascript:steal('s3cr3t')", true);
        f.consoleBrowser()->click("smb://fileserver/share\r\nforged line", false);
    });
    const auto logged = f.sim.log().all<LogEvent>();
    ASSERT_EQ(logged.size(), 3u);
    // The text stops before the question mark, so both the token and the fragment after it are
    // gone.
    EXPECT_EQ(logged[0]->text, "refused to open a link to file:///C:/Users/agent/report.txt");
    // For a script link the scheme is all that is kept, as everything after the colon is code.
    EXPECT_EQ(logged[1]->text, "refused to open a link to javascript:");
    EXPECT_EQ(logged[2]->text.find('\n'), std::string::npos);
    for (const LogEvent* line : logged) {
        EXPECT_EQ(line->text.find("s3cr3t"), std::string::npos) << line->text;
    }
}

// Runs before any login, so the page windows have to work while no console has been opened yet.
TEST(PageLinks, TheLoginPagesLinksFollowTheSameRules) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    // Both clicks name a target; the site alone sends the first to the desktop and the second to a
    // page window.
    f.sim.guard([&] {
        f.loginBrowser().click("https://sso.example/help", true);
        f.loginBrowser().click(own("/Lumrek/forgot.asp"), true);
    });
    f.sim.advance(1000);
    EXPECT_EQ(f.sim.desktopOpened, std::vector<std::string>{"https://sso.example/help"});
    ASSERT_EQ(pageWindows(f).size(), 1u);
    // Neither click may move the login window off its page, or the agent could no longer log in
    // there.
    EXPECT_EQ(f.loginBrowser().url(), kLoginPage);
}

TEST(PageLinks, RedirectsAndScriptedNavigationsToAnotherSiteStayInside) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(1000);
    f.sim.guard([&] {
        // The page changes here without a click. The rule that sends other sites to the desktop
        // must not apply, because a single sign-on passes through another site and has to finish
        // in the same browser.
        f.consoleBrowser()->showPage("https://sso.example/step?ticket=1", "Single sign-on");
    });
    EXPECT_EQ(f.consoleBrowser()->url(), "https://sso.example/step?ticket=1");
    EXPECT_TRUE(f.sim.desktopOpened.empty());
}

TEST(PageWindows, APageWindowShowsItsPageInItsOwnWindowWithTheTitleAsCaption) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(1000);
    const std::string chat = own("/Lumrek/chat.asp?id=3");
    // Registered before the window opens, so that the title is there when the page loads. Its
    // characters lie outside ASCII, so the caption check also shows that they arrive whole.
    f.sim.pageTitles[chat] = "与访客 3 的对话";
    f.sim.log().clear();
    f.sim.guard([&] { f.consoleBrowser()->windowOpen(chat, 420, 380, true); });
    f.sim.advance(1000);

    const auto windows = pageWindows(f);
    ASSERT_EQ(windows.size(), 1u);
    platform::sim::SimWindow& window = *f.sim.window(windows[0]->hWnd());
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(window.caption(), "与访客 3 的对话");
    // The size named in window.open becomes the client area, without the frame or caption.
    EXPECT_EQ(window.spec().clientWidth, 420);
    EXPECT_EQ(window.spec().clientHeight, 380);
    // Only the login window is ever made topmost.
    EXPECT_EQ(f.sim.log().indexOf<SetWindowPos>(), -1);
    // The console keeps its page and its place in front of nothing new.
    EXPECT_EQ(f.consoleBrowser()->url(), kMainPage);

    // The same address again gives a second window instead of reusing the first. A plain link
    // names no size, so this one gets the defaults.
    f.sim.guard([&] { f.consoleBrowser()->click(chat, true); });
    ASSERT_EQ(pageWindows(f).size(), 2u);
    const platform::sim::SimWindow& plain = *f.sim.window(pageWindows(f)[1]->hWnd());
    EXPECT_EQ(plain.spec().clientWidth, console::kPageWindowWidth);
    EXPECT_EQ(plain.spec().clientHeight, console::kPageWindowHeight);
}

TEST(PageWindows, ASizeToldAfterTheRequestSizesThePageWindowAndItsBrowserWithinBounds) {
    // The Windows control gives window.open's size after NewWindow3, on the new browser.
    struct Case {
        int width, height;  // what the page names (0 or less: nothing)
        int shownW, shownH; // the client area it gets, in pixels
    };
    // Width and height are settled separately: a value of 0 or less falls back to the default, and
    // others are held between the minimum and maximum. So 0x380 gives the default width with a
    // height of 380, and 40x99 is raised to the minimum both ways.
    const Case cases[] = {
        {420, 380, 420, 380},
        {40, 99, console::kPageWindowMinSize, console::kPageWindowMinSize},
        {5000, 9000, console::kPageWindowMaxSize, console::kPageWindowMaxSize},
        {0, 380, console::kPageWindowWidth, 380},
        {-5, 0, console::kPageWindowWidth, console::kPageWindowHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ClientFixture f;
        ASSERT_TRUE(f.startAndLogin());
        // Opened without a size, so whatever the window measures afterwards comes from the later
        // call.
        f.sim.guard([&] { f.consoleBrowser()->windowOpen(own("/Lumrek/chat.asp"), 0, 0, true); });
        ASSERT_EQ(pageWindows(f).size(), 1u);
        console::PageWindow& page = *pageWindows(f)[0];
        f.sim.guard([&] { browserOf(f, page).windowSetSize(c.width, c.height); });
        const platform::sim::SimWindow& window = *f.sim.window(page.hWnd());
        EXPECT_EQ(window.spec().clientWidth, c.shownW);
        EXPECT_EQ(window.spec().clientHeight, c.shownH);
        // The browser has to fill the client area from its top left corner; resizing the window
        // alone would leave a gap or cut the page off.
        const toolkit::PixelRect filled{0, 0, c.shownW, c.shownH};
        const toolkit::PixelRect& bounds = browserOf(f, page).bounds();
        EXPECT_EQ(std::tie(bounds.x, bounds.y, bounds.width, bounds.height),
                  std::tie(filled.x, filled.y, filled.width, filled.height));
        EXPECT_TRUE(window.visible());
    }
}

TEST(PageWindows, ThePagesOfTheConsoleAndTheLoginWindowCannotSizeTheirWindows) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    // Taken by value: a reference would follow a change of the window, and the comparison below
    // would compare the spec with itself.
    const toolkit::WindowSpec login = f.loginWindow().spec();
    f.sim.guard([&] { f.loginBrowser().windowSetSize(420, 380); });
    EXPECT_EQ(f.loginWindow().spec().clientWidth, login.clientWidth);
    EXPECT_EQ(f.loginWindow().spec().clientHeight, login.clientHeight);
    f.login();
    ASSERT_NE(f.consoleBrowser(), nullptr);
    const toolkit::WindowSpec console = f.console()->spec();
    const toolkit::PixelRect before = f.consoleBrowser()->bounds();
    // The same 420x380 request that a page window follows must leave the console's window and the
    // browser inside it as they were.
    f.sim.guard([&] { f.consoleBrowser()->windowSetSize(420, 380); });
    EXPECT_EQ(f.console()->spec().clientWidth, console.clientWidth);
    EXPECT_EQ(f.console()->spec().clientHeight, console.clientHeight);
    EXPECT_EQ(f.consoleBrowser()->bounds().width, before.width);
    EXPECT_EQ(f.consoleBrowser()->bounds().height, before.height);
    EXPECT_TRUE(f.console()->visible());
}

TEST(PageWindows, ClosingOneByItsPageOrItsCloseBoxClosesItAloneAndGivesBackWhatItTook) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(1000);
    // The count before any page window exists. It must be reached again once both are closed,
    // which shows that each gave back its native objects.
    const std::size_t natives = f.sim.liveNatives();
    const toolkit::HWND consoleWindow = f.client->Form2.hWnd();
    f.sim.guard([&] {
        f.consoleBrowser()->click(own("/Lumrek/chat.asp?id=1"), true);
        f.consoleBrowser()->click(own("/Lumrek/chat.asp?id=2"), true);
    });
    f.sim.advance(1000);
    ASSERT_EQ(pageWindows(f).size(), 2u);
    console::PageWindow* first = pageWindows(f)[0];
    console::PageWindow* second = pageWindows(f)[1];
    // The handle is kept because the window object must not be asked for it after closing.
    const toolkit::HWND secondWindow = second->hWnd();

    // The first window closes through its page's script and the second through its close box, so
    // both ways are covered, and the list in between shows that the other one stayed.
    f.sim.guard([&] { browserOf(f, *first).windowClose(); });
    EXPECT_EQ(pageWindows(f), std::vector<console::PageWindow*>{second});
    f.sim.clickCloseBox(secondWindow);
    EXPECT_TRUE(pageWindows(f).empty());
    EXPECT_EQ(f.sim.window(secondWindow), nullptr);

    EXPECT_TRUE(f.client->Form2.isLoaded());
    // An equal handle shows that the console was never unloaded and opened again in the meantime.
    EXPECT_EQ(f.client->Form2.hWnd(), consoleWindow);
    EXPECT_TRUE(f.console()->visible());
    EXPECT_TRUE(f.client->tray.added());
    EXPECT_FALSE(f.loginWindow().visible());
    EXPECT_EQ(f.sim.liveNatives(), natives);
    // The poll goes on as before.
    const long polls = f.sim.transfer(f.loginHandle())->requestCount();
    // Six seconds leave time for further polls, so the request count has to rise.
    f.sim.advance(6000);
    EXPECT_GT(f.sim.transfer(f.loginHandle())->requestCount(), polls);

    // The console's page may close nothing but what it opened.
    f.sim.guard([&] { f.consoleBrowser()->windowClose(); });
    EXPECT_TRUE(f.console()->visible());
}

TEST(PageWindows, APageWindowOpensFurtherOnesAndTheyOutliveTheConsole) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(1000);
    f.sim.guard([&] { f.consoleBrowser()->click(own("/Lumrek/visitor.asp?id=9"), true); });
    f.sim.advance(1000);
    ASSERT_EQ(pageWindows(f).size(), 1u);
    // Both clicks come from the first page window. The second still finds it at index 0, although
    // the click before has already added another window to the list.
    f.sim.guard([&] {
        browserOf(f, *pageWindows(f)[0]).click(own("/Lumrek/history.asp?id=9"), true);
        browserOf(f, *pageWindows(f)[0]).click("https://shop.example/order/9", false);
    });
    f.sim.advance(1000);
    ASSERT_EQ(pageWindows(f).size(), 2u);
    EXPECT_EQ(browserOf(f, *pageWindows(f)[1]).url(), own("/Lumrek/history.asp?id=9"));
    EXPECT_EQ(f.sim.desktopOpened, std::vector<std::string>{"https://shop.example/order/9"});

    f.sim.clickCloseBox(f.client->Form2.hWnd());
    EXPECT_FALSE(f.client->Form2.isLoaded());
    // The list is read through Form2 even after the console is unloaded, so the page windows must
    // not depend on the console being loaded.
    EXPECT_EQ(pageWindows(f).size(), 2u);
}

TEST(PageWindows, APageWindowsTitleNeverCountsAsALogin) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    const std::string help = own("/Lumrek/help.asp");
    // The help page bears the management title. The caption shows it, yet no icon is added, no
    // console loads and the login window stays up: a page window's title must not reach the code
    // that notices a login.
    f.sim.pageTitles[help] = kManagementTitle;
    f.sim.guard([&] { f.loginBrowser().click(help, true); });
    f.sim.advance(3000);
    ASSERT_EQ(pageWindows(f).size(), 1u);
    EXPECT_EQ(f.sim.window(pageWindows(f)[0]->hWnd())->caption(), kManagementTitle);
    EXPECT_FALSE(f.client->tray.added());
    EXPECT_FALSE(f.client->Form2.isLoaded());
    EXPECT_TRUE(f.loginWindow().visible());
}

TEST(PagePermissions, OnlyTheHelpDesksOwnSiteMayNotifyAndPlaySoundAndNobodyMoreThanThat) {
    using toolkit::Permission;
    struct Case {
        std::string origin;
        Permission permission;
        bool notifyOff;
        bool granted;
    };
    const std::string site = common::originOf(kMainPage);
    // Permission needs the exact origin, so the same host on port 8443 gets nothing, nor does an
    // empty origin. Notify=0 takes away the page's notifications but leaves its sound, and
    // devices, location and screen are refused even to the own site.
    const std::vector<Case> cases = {
        {site, Permission::Notifications, false, true},
        {site, Permission::Notifications, true, false},
        {site, Permission::Autoplay, false, true},
        {site, Permission::Autoplay, true, true},
        {"https://widget.example", Permission::Notifications, false, false},
        {"https://widget.example", Permission::Autoplay, false, false},
        {site + ":8443", Permission::Notifications, false, false},
        {site, Permission::Geolocation, false, false},
        {site, Permission::Camera, false, false},
        {site, Permission::Microphone, false, false},
        {site, Permission::Screen, false, false},
        {site, Permission::Other, false, false},
        {"", Permission::Notifications, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin + " " + std::to_string(static_cast<int>(c.permission)) +
                     (c.notifyOff ? " Notify=0" : ""));
        ClientFixture f;
        if (c.notifyOff) {
            // Written before the start, so the client comes up with the setting in place.
            f.writeFile("Orvanekf.ini", "[Alerts]\r\nNotify=0\r\n");
        }
        ASSERT_TRUE(f.startAndLogin());
        // Opens a page window so that all three kinds of browser can be asked below.
        f.sim.guard([&] { f.consoleBrowser()->click(own("/Lumrek/chat.asp"), true); });
        ASSERT_EQ(pageWindows(f).size(), 1u);
        // The answer must depend on the origin that asks and not on the window its page sits in,
        // so the three browsers share one expectation.
        for (SimBrowser* browser :
             {f.consoleBrowser(), &f.loginBrowser(), &browserOf(f, *pageWindows(f)[0])}) {
            bool granted = false;
            f.sim.guard([&] { granted = browser->askPermission(c.origin, c.permission); });
            EXPECT_EQ(granted, c.granted);
        }
    }
}

TEST(PagePermissions, AClickOnAPagesNotificationBringsItsWindowBackWithItsPageAsItWas) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(1000);
    f.sim.guard([&] { f.consoleBrowser()->click(own("/Lumrek/chat.asp?id=4"), true); });
    f.sim.advance(1000);
    ASSERT_EQ(pageWindows(f).size(), 1u);
    // The handle is enough to find the browser again later, without relying on a place in the
    // list.
    const toolkit::HWND page = pageWindows(f)[0]->hWnd();
    // With a tray present, minimising hides the console, which is the state the notification has
    // to bring it back from.
    f.sim.minimise(f.client->Form2.hWnd());
    ASSERT_FALSE(f.console()->visible());

    f.sim.guard([&] { f.consoleBrowser()->clickNotification(); });
    EXPECT_TRUE(f.console()->visible());
    EXPECT_EQ(f.sim.foreground, f.client->Form2.hWnd());
    // Still the one navigation from opening: loading the page again would lose whatever the agent
    // had in it.
    EXPECT_EQ(f.consoleBrowser()->navigations().size(), 1u);

    // A page window's notification raises that window, not the console that opened it.
    f.sim.guard([&] { f.sim.browser(page)->clickNotification(); });
    EXPECT_EQ(f.sim.foreground, page);

    // The login window stays out of sight after the login, whatever its page sends.
    f.sim.guard([&] { f.loginBrowser().clickNotification(); });
    EXPECT_FALSE(f.loginWindow().visible());
}

} // namespace
} // namespace app::test
