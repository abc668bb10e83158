// A page that cannot load: the window shows the client's own page in its place, names the host
// and the reason, and asks for the same address again until it loads.

#include "common/FailedPage.h"

#include "ClientFixture.h"
#include "common/BrowserKeys.h"
#include "common/FailedPageText.h"
#include "toolkit/BrowserEvents.h"
#include "toolkit/WebBrowser.h"

#include <algorithm>

namespace app::test {
namespace {

using platform::sim::LogEvent;
using platform::sim::Navigate;
using platform::sim::ShowHtml;
using toolkit::LoadError;
using toolkit::LoadFailure;

long navigationsTo(ClientFixture& f, toolkit::HWND owner, const std::string& url) {
    const auto all = f.sim.log().all<Navigate>();
    return std::count_if(all.begin(), all.end(),
                         [&](const Navigate* n) { return n->owner == owner && n->url == url; });
}

// The support log's lines of pages that could not load.
std::vector<std::string> logLines(ClientFixture& f) {
    std::vector<std::string> lines;
    for (const LogEvent* e : f.sim.log().all<LogEvent>()) {
        if (e->text.starts_with("page not loaded: ")) {
            lines.push_back(e->text);
        }
    }
    return lines;
}

// The help desk, down until `up` is set.
struct Desk {
    bool up = false;
    void serve(ClientFixture& f) {
        f.sim.pageFailure = [this](const std::string&) -> std::optional<LoadFailure> {
            if (up) {
                return std::nullopt;
            }
            return LoadFailure{"", LoadError::CannotConnect, 0};
        };
    }
};

TEST(FailedPage, ALoginWindowStartedWhileTheHelpDeskIsDownLogsInOnceItIsBack) {
    ClientFixture f;
    Desk desk;
    desk.serve(f);
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    const toolkit::HWND login = f.loginHandle();
    ASSERT_FALSE(f.sim.log().all<ShowHtml>().empty());
    EXPECT_EQ(f.client->frmMain.caption(), common::kFailedPageTitle);
    const std::string& page = f.sim.log().all<ShowHtml>().back()->html;
    EXPECT_NE(page.find(common::hostOf(kLoginPage)), std::string::npos);
    EXPECT_NE(page.find("无法连接"), std::string::npos);
    EXPECT_NE(page.find("Cannot connect"), std::string::npos);

    // Every 10 s the same address, each attempt counted from the last failure; one log line
    // for the page however often it fails.
    f.sim.advance(3 * common::kRetryMs);
    EXPECT_GE(navigationsTo(f, login, kLoginPage), 3);
    EXPECT_LE(navigationsTo(f, login, kLoginPage), 4);
    ASSERT_EQ(logLines(f).size(), 1u) << f.sim.log();
    EXPECT_EQ(logLines(f)[0],
              "page not loaded: " + kLoginPage + " (cannot connect); trying again every 10 s");
    EXPECT_FALSE(f.client->tray.added());

    desk.up = true;
    f.sim.advance(common::kRetryMs + 2000);
    EXPECT_EQ(f.client->frmMain.caption(), "客服登录");
    // The help desk still knows the agent's session: its login page moves on by itself.
    f.login();
    EXPECT_TRUE(f.client->tray.added());
    ASSERT_NE(f.console(), nullptr);
    EXPECT_TRUE(f.console()->visible());

    // Nothing is asked again once the page is there.
    const long asked = navigationsTo(f, login, kLoginPage);
    f.sim.advance(6 * common::kRetryMs);
    EXPECT_EQ(navigationsTo(f, login, kLoginPage), asked);
    EXPECT_EQ(logLines(f).size(), 1u);
}

TEST(FailedPage, TheConsoleShowsItsOwnPageForAServerErrorAndTheHelpDesksErrorPagesAsTheyCome) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    int status = 503;
    f.sim.pageFailure = [&](const std::string& url) -> std::optional<LoadFailure> {
        if (url != kMainPage || status == 0) {
            return std::nullopt;
        }
        return LoadFailure{"", LoadError::ErrorAnswer, status};
    };
    const std::size_t shownBefore = f.sim.log().all<ShowHtml>().size();
    f.sim.guard([&] { console::OpenConsole(f.client->Form2); });
    f.sim.advance(1000);
    ASSERT_EQ(f.sim.log().all<ShowHtml>().size(), shownBefore + 1);
    const ShowHtml* shown = f.sim.log().all<ShowHtml>().back();
    EXPECT_EQ(shown->owner, f.client->Form2.hWnd());
    EXPECT_NE(shown->html.find("HTTP 503"), std::string::npos);
    EXPECT_EQ(f.client->Form2.WebBrowser1.LocationName(), common::kFailedPageTitle);

    // A 403 carries a page of the help desk's own (an expired login form, say): it stays, and
    // nothing is asked again.
    status = 403;
    f.sim.advance(common::kRetryMs);
    const long asked = navigationsTo(f, f.client->Form2.hWnd(), kMainPage);
    f.sim.advance(3 * common::kRetryMs);
    EXPECT_EQ(f.sim.log().all<ShowHtml>().size(), shownBefore + 1);
    EXPECT_EQ(navigationsTo(f, f.client->Form2.hWnd(), kMainPage), asked);
}

TEST(FailedPage, ClosingTheConsoleWhileItsPageFailedStopsTheRetries) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    Desk desk;
    desk.serve(f);
    f.sim.guard([&] { console::OpenConsole(f.client->Form2); });
    f.sim.advance(1000);
    const toolkit::HWND console = f.client->Form2.hWnd();
    f.sim.clickCloseBox(console);
    ASSERT_FALSE(f.client->Form2.isLoaded());
    const long asked = navigationsTo(f, console, kMainPage);
    f.sim.advance(3 * common::kRetryMs);
    EXPECT_EQ(navigationsTo(f, console, kMainPage), asked);
}

// The events of a browser that has a failed page and the keys, and nothing else.
class FailureEvents : public toolkit::BrowserEvents {
public:
    FailureEvents(common::FailedPage& page, common::BrowserKeys& keys)
        : m_page(page), m_keys(keys) {}
    bool BeforeNavigate2(const std::string&, bool) override { return true; }
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest&) override {
        return nullptr;
    }
    void NavigateError(const toolkit::LoadFailure& failure) override {
        m_page.NavigateError(failure);
    }
    void NavigateComplete2(const std::string& url) override { m_page.NavigateComplete2(url); }
    void TitleChange(const std::string&) override {}
    void WindowClosing() override {}
    bool permissionRequested(const std::string&, toolkit::Permission) override { return false; }
    void NotificationClicked() override {}
    bool browserKeyPressed(toolkit::BrowserKey key) override { return m_keys.pressed(key); }
    void zoomChanged(int percent) override { m_keys.zoomChanged(percent); }
    void WindowSetWidth(int) override {}
    void WindowSetHeight(int) override {}

private:
    common::FailedPage& m_page;
    common::BrowserKeys& m_keys;
};

// A window of its own, for what the agent's reload does.
class PageWindow : public toolkit::Form {
public:
    PageWindow() : toolkit::Form({"page", 3000, 2000, toolkit::IconId::Normal}) {
        browser.setEvents(&events);
    }
    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
    common::FailedPage failed{*this, browser};
    common::BrowserKeys keys{failed, common::KeySet::All};
    FailureEvents events{failed, keys};
};

TEST(FailedPage, AReloadAsksForTheFailedPageAtOnceAndLeavesAWorkingPageToTheBrowser) {
    ClientFixture f;
    Desk desk;
    desk.serve(f);
    PageWindow window;
    f.sim.guard([&] {
        window.show();
        EXPECT_FALSE(window.failed.reload());
        window.browser.Navigate("http://desk.test/a?token=secret#part");
    });
    f.sim.advance(1000);
    EXPECT_EQ(window.failed.failedUrl(), "http://desk.test/a?token=secret#part");
    // The log names the page, but not what its query carries.
    ASSERT_EQ(logLines(f).size(), 1u);
    EXPECT_EQ(logLines(f)[0].find("secret"), std::string::npos);
    EXPECT_EQ(logLines(f)[0].find("part"), std::string::npos);

    desk.up = true;
    f.sim.guard([&] { EXPECT_TRUE(window.failed.reload()); });
    EXPECT_EQ(f.sim.browser(window.hWnd())->navigations().size(), 2u);
    f.sim.advance(1000);
    EXPECT_EQ(window.failed.failedUrl(), "");
    EXPECT_FALSE(window.failed.reload());
    // No retry is left waiting.
    f.sim.advance(3 * common::kRetryMs);
    EXPECT_EQ(f.sim.browser(window.hWnd())->navigations().size(), 2u);
}

TEST(FailedPage, AFailureOfAnotherSchemeIsLeftToTheBrowser) {
    ClientFixture f;
    f.sim.pageFailure = [](const std::string&) -> std::optional<LoadFailure> {
        return LoadFailure{"", LoadError::Other, 0};
    };
    PageWindow window;
    // A link the engine has no handler for, and the client's own page where a platform shows
    // it from a file: answering that one with itself would never end.
    for (const char* url : {"mailto:agent@desk.test", "file:///C:/Temp/own-page.htm"}) {
        SCOPED_TRACE(url);
        f.sim.guard([&] {
            window.show();
            window.browser.Navigate(url);
        });
        f.sim.advance(3 * common::kRetryMs);
        EXPECT_TRUE(f.sim.log().all<ShowHtml>().empty());
        EXPECT_TRUE(logLines(f).empty());
        EXPECT_FALSE(window.failed.reload());
    }
    EXPECT_EQ(f.sim.browser(window.hWnd())->navigations().size(), 2u);
}

TEST(FailedPageText, NamesTheHostAndTheReasonInBothLanguagesAndOffersNoWayPast) {
    struct Case {
        LoadFailure failure;
        const char* chinese;
        const char* english;
        const char* log;
    };
    const Case cases[] = {
        {{"http://desk.test:8088/Lumrek/main.asp", LoadError::CannotConnect, 0},
         "无法连接",
         "Cannot connect",
         "cannot connect"},
        {{"http://nowhere.test/", LoadError::NameNotResolved, 0},
         "无法解析",
         "does not resolve",
         "the name does not resolve"},
        {{"http://slow.test/", LoadError::TimedOut, 0},
         "超时",
         "did not answer in time",
         "timed out"},
        {{"https://user:pw@self.test/", LoadError::CertificateUntrusted, 0},
         "证书不受信任",
         "certificate",
         "the certificate is not trusted"},
        {{"http://desk.test/x", LoadError::ErrorAnswer, 502},
         "HTTP 502",
         "HTTP 502",
         "the server answered 502"},
        {{"http://desk.test/<b>", LoadError::Other, 0},
         "无法",
         "could not be loaded",
         "the load failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.url);
        const std::string page = common::failedPageHtml(c.failure, 10);
        const std::string host = common::hostOf(c.failure.url);
        EXPECT_EQ(host.find('@'), std::string::npos);
        EXPECT_NE(page.find(host), std::string::npos);
        EXPECT_NE(page.find(c.chinese), std::string::npos);
        EXPECT_NE(page.find(c.english), std::string::npos);
        // Nothing to click: no link, button or form that would lead past the failure.
        for (const char* way : {"<a", "<button", "<form", "<input", "<script"}) {
            EXPECT_EQ(page.find(way), std::string::npos) << way;
        }
        EXPECT_NE(common::failedPageLogLine(c.failure, 10).find(c.log), std::string::npos);
    }
    EXPECT_EQ(common::hostOf("http://desk.test:8088/Lumrek/main.asp"), "desk.test:8088");
    EXPECT_EQ(common::hostOf("https://user:pw@self.test/"), "self.test");
    EXPECT_EQ(common::hostOf("http://desk.test?x"), "desk.test");
    // A host of a page's own making is text on the page, never markup.
    EXPECT_EQ(common::failedPageHtml({"http://a<b>/", LoadError::Other, 0}, 10).find("a<b>"),
              std::string::npos);
}

} // namespace
} // namespace app::test
