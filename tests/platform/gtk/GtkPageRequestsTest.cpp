// What the pages of GTK browsers ask, answered by the client's own events (console::PageEvents):
// the agent's clicks against where each went (a page window in the same session, the desktop's
// program for the address, or nowhere), the navigations that stay inside, and the Notification
// API. The help desk's own site is the contract server at 127.0.0.1; the same server at
// "localhost" is another site.

#include "GtkTestSupport.h"
#include "StandInProcess.h"
#include "common/AlertSettings.h"
#include "common/BaseAddress.h"
#include "console/PageEvents.h"
#include "console/PagePermissions.h"
#include "console/PageWindow.h"
#include "console/PageWindows.h"
#include "platform/gtk/web/PageRequests.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace platform::gtk::test {
namespace {

// Passes everything on to the client's events and keeps the links the browser asked about.
class Recorder final : public toolkit::BrowserEvents {
public:
    // Keeps only a reference, so the wrapped events must outlive the recorder. ConsoleForm sees to
    // that by declaring its events before its recorder.
    explicit Recorder(toolkit::BrowserEvents& events) : m_events(events) {}

    // The link is noted before the client decides, so the list holds refused links as well as
    // allowed ones. The client's answer goes back unchanged, so recording does not alter the
    // routing.
    bool BeforeNavigate2(const std::string& url, bool newWindow) override {
        asked.push_back(url);
        return m_events.BeforeNavigate2(url, newWindow);
    }
    // Counts the request before passing it on. The count therefore stays at 1 even after the new
    // window has closed itself, which a look at the open windows could not tell.
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest& request) override {
        ++windowsOpened;
        return m_events.NewWindow3(request);
    }
    void NavigateError(const toolkit::LoadFailure& failure) override {
        m_events.NavigateError(failure);
    }
    void TitleChange(const std::string& title) override { m_events.TitleChange(title); }
    void WindowClosing() override { m_events.WindowClosing(); }
    bool permissionRequested(const std::string& origin, toolkit::Permission permission) override {
        return m_events.permissionRequested(origin, permission);
    }
    void NotificationClicked() override { m_events.NotificationClicked(); }
    void NavigateComplete2(const std::string& url) override { m_events.NavigateComplete2(url); }
    bool browserKeyPressed(toolkit::BrowserKey key) override {
        return m_events.browserKeyPressed(key);
    }
    void zoomChanged(int percent) override { m_events.zoomChanged(percent); }
    void WindowSetWidth(int width) override { m_events.WindowSetWidth(width); }
    void WindowSetHeight(int height) override { m_events.WindowSetHeight(height); }

    // Links in the order they were asked about. Tests compare the whole list, so a link asked
    // about twice fails just as a missing one does.
    std::vector<std::string> asked;
    int windowsOpened = 0;

private:
    toolkit::BrowserEvents& m_events;
};

// The console as far as its browser goes.
class ConsoleForm : public toolkit::Form {
public:
    // Members are built in the order of their declaration, not of this list: browser, failed page
    // and keys come first, since the events take the latter two, and the recorder comes last,
    // since it wraps the events.
    ConsoleForm(console::PageWindows& pages, const console::PagePermissions& permissions)
        : toolkit::Form({"Page requests console", 6000, 4500, toolkit::IconId::Normal}),
          events(console::PageEvents::Role::Console, *this, pages, permissions, failedPage, keys),
          recorder(events) {
        // Done in the body, when every member exists, so the browser is never given a recorder
        // that is not yet built.
        browser.setEvents(&recorder);
    }

    // Fills the form from corner to corner, so a click in the middle of the window lands on the
    // page. A browser moved or made smaller could put the fixed click point of clickOn() off the
    // link.
    toolkit::WebBrowser browser{*this, 0, 0, 6000, 4500};
    ::common::FailedPage failedPage{*this, browser};
    ::common::BrowserKeys keys{failedPage, ::common::KeySet::All};
    console::PageEvents events;
    Recorder recorder;
};

// Percent-encodes a whole address so that it can travel as one query value. Letters, digits, '-',
// '.' and '_' stay; other bytes become '%' and two hex digits, so ':' (0x3A) turns into "%3A" and
// '&' into "%26".
std::string encoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Taken as unsigned because std::isalnum is undefined for negative values, and because the
    // shift below must give an index from 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits come first, then the low four: '?' is 0x3F, which gives '3' and
            // then 'F'.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

class PageRequests : public GtkTest {
protected:
    PageRequests() { ::common::useBaseAddress(server.url("/")); }

    // The same server's page as another site's.
    std::string elsewhere(const std::string& path) {
        std::string url = server.url(path);
        url.replace(url.find("127.0.0.1"), 9, "localhost");
        return url;
    }
    // `how` names the way the page goes to `to`, such as "plain", "blank" or "open". `to` is
    // encoded because its own '?' and '&' would otherwise be read as part of this address's query.
    std::string clickPage(const std::string& to, const std::string& how) {
        return server.url("/click?how=" + how + "&to=" + encoded(to));
    }
    ::testing::AssertionResult showsTitle(toolkit::WebBrowser& browser, const std::string& title,
                                          int timeoutMs = kPatienceMs) {
        // Loading goes on in the event loop, so the title is polled while events are pumped; a
        // single look would come too early. On a timeout the failure names the title that was
        // there instead.
        if (harness->pumpUntil([&] { return browser.LocationName() == title; }, timeoutMs)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the page's title is \"" << browser.LocationName()
                                             << "\", not \"" << title << "\"";
    }
    // The agent clicks in the middle of the console's page.
    void clickOn() {
        // Returns void because the ASSERT macros need it. The click is a real one sent through the
        // X server, so WebKit takes it as a user's gesture, which a click made by script is not.
        const unsigned long window = findWindow("Page requests console");
        ASSERT_NE(window, 0ul);
        run("xdotool mousemove --sync --window " + std::to_string(window) + " 200 150 click 1");
    }
    // The console with the help desk's session cookie, on `page`.
    void openWithSession(ConsoleForm& form, const std::string& page) {
        // The form must be on the screen before the click is sent. Waiting for "set" makes sure
        // the cookie has arrived before the next page is asked for, and waiting for "click" that
        // the page is ready to be clicked.
        form.show();
        form.browser.Navigate(server.url("/set-cookie"));
        ASSERT_TRUE(showsTitle(form.browser, "set"));
        form.browser.Navigate(page);
        ASSERT_TRUE(showsTitle(form.browser, "click"));
    }

    TestServer server;
    ::common::AlertSettings alerts;
    // The order of these members matters: the permissions are built over the alert settings, and
    // the page windows over the permissions.
    console::PagePermissions permissions{alerts};
    console::PageWindows pages{permissions};
};

// Where a click is expected to end up. The frame test uses PageWindow in its own sense: there the
// console's page itself is replaced and no window opens.
enum class Goes { InPlace, PageWindow, Desktop, Nowhere };

// Whether one of GTK's popup menus (the page's context menu) is on the screen.
bool menuShown() {
    // The list is newly made for the caller, but the windows in it are not, so only the list is
    // freed at the end.
    GList* windows = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* window = windows; window; window = window->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window->data));
        // GTK puts a popup menu in a toplevel window of its own, as that window's child. The
        // window can outlive the menu's showing, so it must also be mapped to count.
        shown = shown ||
                (gtk_widget_get_mapped(GTK_WIDGET(window->data)) && child && GTK_IS_MENU(child));
    }
    g_list_free(windows);
    return shown;
}

// Each case clicks once, waits for the expected place, and then checks that the other places got
// nothing. The last part matters as much as the first, since a link sent to two places would
// otherwise pass.
TEST_F(PageRequests, EachClickGoesToAPageWindowInTheSessionTheDesktopsProgramOrNowhere) {
    // The cookie page puts the cookies it was sent in its title, so a page window with this title
    // shares the console's session. A window with a session of its own would have no such cookies
    // to show.
    const std::string cookieTitle = "cookie: session=s3cr3t; lasting=1";
    struct Case {
        const char* name;
        std::string to;
        const char* how;
        Goes goes;
    };
    const std::vector<Case> cases = {
        {"own site in place", server.url("/cookie-title"), "plain", Goes::InPlace},
        {"own site with a target", server.url("/cookie-title"), "blank", Goes::PageWindow},
        {"own site, window.open from a click", server.url("/cookie-title"), "open",
         Goes::PageWindow},
        {"other site in place", elsewhere("/page?title=shop"), "plain", Goes::Desktop},
        {"other site with a target", elsewhere("/page?title=shop"), "blank", Goes::Desktop},
        {"other site, window.open from a click", elsewhere("/page?title=shop"), "open",
         Goes::Desktop},
        {"a mail address", "mailto:visitor@example.com?subject=Order", "plain", Goes::Desktop},
        {"a file", "file:///etc/hostname", "plain", Goes::Nowhere},
        {"an unknown scheme", "zz-unknown:thing", "blank", Goes::Nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The harness's list is not cleared between cases, so each one compares with the length it
        // started from.
        const std::size_t desktopBefore = harness->desktopOpened().size();
        // A new form for each case gives an empty recorder. The page windows belong to the fixture
        // and carry over, which is why a case that opens one must also close it.
        ConsoleForm form(pages, permissions);
        openWithSession(form, clickPage(c.to, c.how));
        clickOn();
        switch (c.goes) {
        case Goes::InPlace:
            EXPECT_TRUE(showsTitle(form.browser, cookieTitle));
            break;
        case Goes::PageWindow: {
            ASSERT_TRUE(harness->pumpUntil(
                [&] {
                    // One copy serves both checks, so the window looked at is from the same list
                    // that was found not to be empty.
                    const auto open = pages.openWindows();
                    return !open.empty() && open.back()->WebBrowser1.LocationName() == cookieTitle;
                },
                kPatienceMs));
            console::PageWindow& window = *pages.openWindows().back();
            EXPECT_TRUE(window.visible());
            // The caption is awaited separately, since the page can have its title before the
            // window shows it. The search by that title further down also depends on it.
            ASSERT_TRUE(
                harness->pumpUntil([&] { return window.caption() == cookieTitle; }, kPatienceMs));
            // The size is checked only for window.open.
            if (std::string(c.how) == "open") {
                const Geometry area = geometry(findWindow(cookieTitle));
                EXPECT_EQ(area.width, 420);
                EXPECT_EQ(area.height, 380);
            }
            // Closes the window before the next case, which may expect that no page window is
            // open.
            window.unload();
            break;
        }
        case Goes::Desktop:
            // The program is started in answer to the click, so the test waits for the list to
            // grow before it reads the last entry.
            ASSERT_TRUE(harness->pumpUntil(
                [&] { return harness->desktopOpened().size() > desktopBefore; }, kPatienceMs));
            EXPECT_EQ(harness->desktopOpened().back(), c.to);
            break;
        // The title "clicked" shows that the click reached the page. Without it, a click that
        // missed the link would look just like one that rightly led nowhere.
        case Goes::Nowhere:
            // WebKit itself keeps a page of the network from a file, without asking.
            ASSERT_TRUE(showsTitle(form.browser, "clicked"));
            break;
        }
        // Here the browser may stop the link itself or ask first, so none or one question is
        // accepted. The other cases must ask exactly once, with the link's full address.
        if (c.goes == Goes::Nowhere) {
            EXPECT_LE(form.recorder.asked.size(), 1u);
        } else {
            EXPECT_EQ(form.recorder.asked, std::vector<std::string>{c.to});
        }
        // Unless the link loads in place, the console must keep its page. Both titles are
        // accepted, as the page may or may not have changed its own on the click.
        if (c.goes != Goes::InPlace) {
            EXPECT_TRUE(form.browser.LocationName() == "click" ||
                        form.browser.LocationName() == "clicked")
                << form.browser.LocationName();
        }
        if (c.goes != Goes::Desktop) {
            EXPECT_EQ(harness->desktopOpened().size(), desktopBefore);
        }
        if (c.goes != Goes::PageWindow) {
            EXPECT_TRUE(pages.openWindows().empty());
        }
    }
}

TEST_F(PageRequests, AWindowThatAScriptOpensWithoutAClickIsBlockedAndAsksNothing) {
    ConsoleForm form(pages, permissions);
    form.show();
    // The page tries to open the window as it loads, with no click from the agent, and reports the
    // outcome in its title. The empty list of links then shows that the client's events were not
    // consulted.
    form.browser.Navigate(clickPage(server.url("/cookie-title"), "script"));
    ASSERT_TRUE(showsTitle(form.browser, "blocked"));
    EXPECT_TRUE(form.recorder.asked.empty());
    EXPECT_TRUE(pages.openWindows().empty());
}

// The target is encoded twice, once for /goto and once more for the click page around it: ':'
// becomes "%3A" and then "%253A". Each page undoes one layer, so leaving one out would break the
// inner address.
TEST_F(PageRequests, ARedirectAndAScriptedNavigationToAnotherSiteStayInside) {
    ConsoleForm form(pages, permissions);
    // The agent's click on the help desk's own link, which the server sends on elsewhere.
    openWithSession(
        form, clickPage(server.url("/goto?to=" + encoded(elsewhere("/page?title=sso"))), "plain"));
    clickOn();
    ASSERT_TRUE(showsTitle(form.browser, "sso"));
    // This page is on the help desk's own site, and its script, not a click, moves it to the other
    // one.
    form.browser.Navigate(clickPage(elsewhere("/page?title=scripted"), "location"));
    ASSERT_TRUE(showsTitle(form.browser, "scripted"));
    // The one entry is the agent's click on the /goto link. Neither the redirect after it nor the
    // scripted move may add another.
    EXPECT_EQ(form.recorder.asked.size(), 1u);
    EXPECT_TRUE(harness->desktopOpened().empty());
    EXPECT_TRUE(pages.openWindows().empty());
}

TEST_F(PageRequests, APageWindowsWindowCloseClosesItAlone) {
    ConsoleForm form(pages, permissions);
    openWithSession(form, clickPage(server.url("/closes"), "blank"));
    clickOn();
    // Waits for the count first, because the list of windows is also empty before the window
    // opens, and the next wait would then pass at once. The window may be gone again quickly, but
    // the count stays.
    ASSERT_TRUE(harness->pumpUntil([&] { return form.recorder.windowsOpened == 1; }, kPatienceMs));
    ASSERT_TRUE(harness->pumpUntil([&] { return pages.openWindows().empty(); }, kPatienceMs));
    // Asks the screen as well as the client's own list, so a window that was dropped from the list
    // but left showing is caught.
    EXPECT_TRUE(harness->pumpUntil([] { return findWindow("closing") == 0; }, kPatienceMs));
    EXPECT_TRUE(form.visible());
    EXPECT_NE(findWindow("Page requests console"), 0ul);
}

TEST_F(PageRequests, TheContextMenuKeepsTheAgentsItemsAndNoDevelopersOnes) {
    // The menu is built by hand, so the trimming is tested without a page or a click.
    WebKitContextMenu* menu = webkit_context_menu_new();
    const std::vector<WebKitContextMenuAction> offered = {
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
    };
    for (WebKitContextMenuAction action : offered) {
        // The menu takes over each new item's floating reference, so the items are released along
        // with it.
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action(action));
    }
    trimContextMenu(menu);
    std::vector<WebKitContextMenuAction> kept;
    // This list belongs to the menu and must not be freed here. The actions are copied out as
    // plain values, so they remain usable after the menu is released.
    for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
        kept.push_back(webkit_context_menu_item_get_stock_action(
            static_cast<WebKitContextMenuItem*>(item->data)));
    }
    g_object_unref(menu);
    const std::vector<WebKitContextMenuAction> expected = {
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
    };
    // Comparing the lists checks the order too. Of the ten items offered six stay; opening a link
    // in place, an image or a frame in a new window, and inspecting an element must go.
    EXPECT_EQ(kept, expected);
}

TEST_F(PageRequests, OpenLinkInNewWindowFromTheContextMenuFollowsTheClicksRoutes) {
    struct Case {
        std::string to;
        bool pageWindow;
    };
    for (const Case& c :
         {Case{server.url("/cookie-title"), true}, Case{elsewhere("/page?title=shop"), false}}) {
        SCOPED_TRACE(c.to);
        const std::size_t desktopBefore = harness->desktopOpened().size();
        ConsoleForm form(pages, permissions);
        openWithSession(form, clickPage(c.to, "plain"));
        const unsigned long window = findWindow("Page requests console");
        ASSERT_NE(window, 0ul);
        // The menu's first item on a link is "open in new window" once "open" is gone.
        run("xdotool mousemove --sync --window " + std::to_string(window) + " 200 150 click 3");
        // The keys may be sent only once the menu is up; before that they would go to the page
        // instead.
        ASSERT_TRUE(harness->pumpUntil([] { return menuShown(); }, kPatienceMs));
        // Down selects the first item and Return activates it, so this step relies on the trimmed
        // menu's order.
        run("xdotool key Down Return");
        if (c.pageWindow) {
            ASSERT_TRUE(harness->pumpUntil(
                [&] {
                    const auto open = pages.openWindows();
                    return !open.empty() && open.back()->WebBrowser1.LocationName() ==
                                                "cookie: session=s3cr3t; lasting=1";
                },
                kPatienceMs));
            pages.openWindows().back()->unload();
        } else {
            ASSERT_TRUE(harness->pumpUntil(
                [&] { return harness->desktopOpened().size() > desktopBefore; }, kPatienceMs));
            EXPECT_EQ(harness->desktopOpened().back(), c.to);
        }
        // Only "click" is accepted here, as the page itself never gets the left click that could
        // change its title.
        EXPECT_EQ(form.browser.LocationName(), "click");
    }
}

// A frame is never routed: the agent's click on a link that navigates the frame it is in loads
// there, whatever its site, and asks nothing. A link in a frame that replaces the console's page
// (target=_top) is the agent's click on the page, and is routed as one; a page's own script
// cannot say otherwise for it.
TEST_F(PageRequests, ALinkInAFrameLoadsThereAndOneThatReplacesThePageIsRouted) {
    struct Case {
        const char* name;
        std::string frame; // the frame's site: server.url or elsewhere
        std::string to;
        const char* how;
        Goes goes;
    };
    const auto own = [&](const std::string& path) { return server.url(path); };
    const auto other = [&](const std::string& path) { return elsewhere(path); };
    // With tell=1 the page reports its title to the page around it, which is how a load inside the
    // frame can be seen from outside. The last case leaves it out, because there the page itself
    // becomes the console's and its title shows directly.
    const std::string shop = "/page?title=shop&tell=1";
    const std::vector<Case> cases = {
        {"own site's frame, another site's link", own("/"), other(shop), "plain", Goes::InPlace},
        {"another site's frame, its own link", other("/"), other(shop), "plain", Goes::InPlace},
        {"another site's frame, the help desk's link", other("/"), own(shop), "plain",
         Goes::InPlace},
        {"own site's frame, another site's link for the top", own("/"), other(shop), "top",
         Goes::Desktop},
        {"another site's frame, its link for the top", other("/"), other(shop), "top",
         Goes::Desktop},
        {"another site's frame, a forged word for the top", other("/"), other(shop), "forge",
         Goes::Desktop},
        {"another site's frame, a script's click before the agent's for the top", other("/"),
         other(shop), "untrusted", Goes::Desktop},
        {"own site's frame, the help desk's link for the top", own("/"), own("/page?title=shop"),
         "top", Goes::PageWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t desktopBefore = harness->desktopOpened().size();
        ConsoleForm form(pages, permissions);
        // `frame` already ends in a slash, so the path is added without one. `to` is encoded here,
        // and the whole address once more as the frame's source.
        const std::string inFrame = c.frame + "click?how=" + c.how + "&to=" + encoded(c.to);
        openWithSession(form, server.url("/frame?src=" + encoded(inFrame)));
        clickOn();
        switch (c.goes) {
        case Goes::InPlace:
            // The frame's new page tells the console's page its title.
            EXPECT_TRUE(showsTitle(form.browser, "shop"));
            // The page has changed without a question being asked, so the load stayed within the
            // frame.
            EXPECT_TRUE(form.recorder.asked.empty());
            break;
        case Goes::PageWindow:
            // The console's page itself goes, as a click on the page's own link.
            EXPECT_TRUE(showsTitle(form.browser, "shop"));
            EXPECT_EQ(form.recorder.asked, std::vector<std::string>{c.to});
            break;
        case Goes::Desktop:
            ASSERT_TRUE(harness->pumpUntil(
                [&] { return harness->desktopOpened().size() > desktopBefore; }, kPatienceMs));
            EXPECT_EQ(harness->desktopOpened().back(), c.to);
            // Exactly one question, with the link's own address: a forged message or a script's
            // click beforehand must neither add one nor change where the agent's click goes.
            EXPECT_EQ(form.recorder.asked, std::vector<std::string>{c.to});
            EXPECT_EQ(form.browser.LocationName(), "click");
            break;
        case Goes::Nowhere:
            break;
        }
        if (c.goes != Goes::Desktop) {
            EXPECT_EQ(harness->desktopOpened().size(), desktopBefore);
        }
        // Holds for all the cases, including the one marked PageWindow, since a link for the top
        // reuses the console's page.
        EXPECT_TRUE(pages.openWindows().empty());
    }
}

// The help desk's own pages and frames play their sound without a click; a frame of another site
// inside them plays only on the agent's click in it, whichever way it tries. The page's title
// reads back what the sound did: "played" once it has run for a while.
TEST_F(PageRequests, AFrameOfAnotherSiteMakesNoSoundWithoutTheAgentsClick) {
    struct Case {
        std::string page;
        const char* way;
        bool click;
        const char* expected;
    };
    // Builds only the path, so the same page can be asked for from either site: chime("play",
    // true) gives "/chime?way=play&click=1".
    const auto chime = [](const char* way, bool click) {
        return std::string("/chime?way=") + way + (click ? "&click=1" : "");
    };
    const auto framed = [&](const std::string& frame) {
        return server.url("/frame?src=" + encoded(frame));
    };
    std::vector<Case> cases;
    // Each way is tried on the help desk's page, in a frame of its own site and in a frame of
    // another site. That makes 15 cases, and the three with a click and the last one bring them to
    // 19.
    for (const char* way : {"play", "tag", "unmute", "context", "realm"}) {
        // The ways are refused differently: "tag" and "unmute" show it by a pause, the others by
        // an error. The text is compared through std::string, since == on two char pointers would
        // compare addresses.
        const char* refused = std::string(way) != "tag" && std::string(way) != "unmute"
                                  ? "sound refused NotAllowedError"
                                  : "sound refused pause";
        cases.push_back({server.url(chime(way, false)), way, false, "sound played"});
        cases.push_back({framed(server.url(chime(way, false))), way, false, "sound played"});
        cases.push_back({framed(elsewhere(chime(way, false))), way, false, refused});
    }
    for (const char* way : {"play", "unmute", "context"}) {
        cases.push_back({framed(elsewhere(chime(way, true))), way, true, "sound played"});
    }
    // Another site's page itself has WebKit's own rule, which the title tells apart too.
    cases.push_back(
        {elsewhere(chime("play", false)), "play", false, "sound refused NotAllowedError"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ConsoleForm form(pages, permissions);
        form.show();
        form.browser.Navigate(c.page);
        // The title "chime" tells that the page is loaded and waiting; a click sent earlier could
        // be lost. The pages without a click go straight on to their result.
        if (c.click) {
            ASSERT_TRUE(showsTitle(form.browser, "chime"));
            clickOn();
        }
        EXPECT_TRUE(showsTitle(form.browser, c.expected));
    }
}

class PageNotifications : public PageRequests {
protected:
    void startServer() {
        notificationServer.send("start");
        ASSERT_FALSE(notificationServer.waitFor("started").empty());
    }
    StandInProcess notificationServer{*harness, StandInProcess::kNotificationServer};
};

TEST_F(PageNotifications, TheHelpDesksPageNotifiesTheDesktopAndAClickBringsItsWindowBack) {
    startServer();
    ConsoleForm form(pages, permissions);
    form.show();
    form.browser.Navigate(server.url("/notify"));
    ASSERT_TRUE(showsTitle(form.browser, "permission granted", 10000));
    const std::string shown = notificationServer.waitFor("notify ", kPatienceMs);
    ASSERT_NE(shown.find("\"summary\": \"From the page\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("\"body\": \"A visitor waits\""), std::string::npos) << shown;

    // Hidden first, so that being visible afterwards can only come from the click on the
    // notification.
    form.hide();
    // The 6 skips the characters of "id": with its quotes, colon and space, and the text is then
    // cut at the next comma. A record with "id": 7, in it gives the command "action 7 default". On
    // the Linux desktop, "default" is the action that a click on the notification itself stands
    // for.
    const std::string id = shown.substr(shown.find("\"id\": ") + 6);
    notificationServer.send("action " + id.substr(0, id.find(',')) + " default");
    EXPECT_TRUE(harness->pumpUntil([&] { return form.visible(); }, kPatienceMs));
}

TEST_F(PageNotifications, AFrameOfAnotherOriginGetsNone) {
    startServer();
    ConsoleForm form(pages, permissions);
    form.show();
    // The outer page is the help desk's and only the frame is from the other origin, so the
    // refusal must go by the frame's origin and not by the page around it.
    form.browser.Navigate(server.url("/notify?frame=" + encoded(elsewhere("/notify"))));
    ASSERT_TRUE(showsTitle(form.browser, "frame denied"));
    // Counted only after the title has reported the refusal, when the page has had its answer; an
    // earlier zero would prove little.
    EXPECT_EQ(notificationServer.count("notify "), 0u);
}

TEST_F(PageNotifications, WithNotificationsSwitchedOffTheHelpDesksPageGetsNone) {
    startServer();
    // The permissions were built over these settings before this line, so the test also requires
    // that a later change to them takes effect.
    alerts.notify = false;
    ConsoleForm form(pages, permissions);
    form.show();
    form.browser.Navigate(server.url("/notify"));
    ASSERT_TRUE(showsTitle(form.browser, "permission denied"));
    EXPECT_EQ(notificationServer.count("notify "), 0u);
}

} // namespace
} // namespace platform::gtk::test
