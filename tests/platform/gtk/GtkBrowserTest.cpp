// The GTK platform's browsers as one family: one WebKit web process for all of them, the same
// process for a browser made after another was destroyed, and pages loaded again when that
// process dies. Each test runs in a process of its own, so the web processes counted here are
// this test's alone.

#include "GtkTestSupport.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::gtk::test {
namespace {

class BrowserForm : public toolkit::Form {
public:
    explicit BrowserForm(const std::string& caption)
        : toolkit::Form({caption, 3000, 2000, toolkit::IconId::Normal}) {}

    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
};

// A file of a process under /proc, "" when the process is gone: one that ends between the
// listing and the read makes the read fail with ESRCH, which a stream reports by throwing.
std::string procFile(const std::filesystem::path& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, got);
        }
        std::fclose(file);
    }
    return text;
}

// The WebKit web processes that this test's process started (the kernel keeps 15 characters
// of a process's name).
std::vector<int> webProcesses() {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string text = procFile(entry.path() / "stat");
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        int parent = 0;
        char state = 0;
        if (std::sscanf(text.c_str() + close + 2, "%c %d", &state, &parent) == 2 &&
            parent == getpid() && text.substr(open + 1, close - open - 1) == "WebKitWebProces") {
            found.push_back(std::stoi(name));
        }
    }
    return found;
}

class Browser : public GtkTest {
protected:
    TestServer server;

    bool showsTitle(BrowserForm& form, const std::string& title) {
        return harness->pumpUntil([&] { return form.browser.LocationName() == title; },
                                  kPatienceMs);
    }
    // Waits until exactly one web process is there and returns it, 0 when that never happens.
    int theOneWebProcess() {
        harness->pumpUntil([] { return webProcesses().size() == 1; }, kPatienceMs);
        const std::vector<int> processes = webProcesses();
        return processes.size() == 1 ? processes.front() : 0;
    }
};

TEST_F(Browser, TwoBrowsersShareOneWebProcessAndALaterOneJoinsIt) {
    BrowserForm login("Family probe, login");
    login.show();
    login.browser.Navigate(server.url("/page?title=login"));
    ASSERT_TRUE(showsTitle(login, "login"));
    const int process = theOneWebProcess();
    ASSERT_NE(process, 0);

    // The console's browser: made, shown, destroyed and made anew, as closing and opening the
    // console does; each time it joins the first browser's process.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        auto console = std::make_unique<BrowserForm>("Family probe, console");
        console->show();
        console->browser.Navigate(server.url("/page?title=main"));
        ASSERT_TRUE(showsTitle(*console, "main"));
        harness->pump(500);
        EXPECT_EQ(webProcesses(), std::vector<int>{process});
        console.reset();
    }
}

TEST_F(Browser, WhenTheWebProcessDiesEveryBrowserLoadsItsPageAgainInOneNewProcess) {
    // Both browsers load their first pages at once, into a web process that is not running
    // yet: each page must arrive all the same. The pages count their loads, so that a page
    // loaded again is told from the one that was there before the crash.
    BrowserForm login("Crash probe, login");
    BrowserForm console("Crash probe, console");
    login.show();
    console.show();
    login.browser.Navigate(server.url("/page?title=login&count=1"));
    console.browser.Navigate(server.url("/page?title=main&count=1"));
    ASSERT_TRUE(showsTitle(login, "login #1"));
    ASSERT_TRUE(showsTitle(console, "main #1"));
    const int dead = theOneWebProcess();
    ASSERT_NE(dead, 0);

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(kill(dead, SIGKILL), 0);
    EXPECT_TRUE(showsTitle(login, "login #2"));
    EXPECT_TRUE(showsTitle(console, "main #2"));
    const int now = theOneWebProcess();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(now, 0);
    EXPECT_NE(now, dead);
    // One line for the one process that died, though it served two browsers.
    EXPECT_EQ(log, "Orvanekf: the web process ended (it crashed); loading its pages again\n");
}

TEST_F(Browser, AFirstPageThatCannotLoadHoldsNoOtherBrowserBack) {
    BrowserForm login("Refused probe, login");
    BrowserForm console("Refused probe, console");
    login.show();
    console.show();
    // Nothing listens on port 1 of the loopback address: the first load fails at once.
    login.browser.Navigate("http://127.0.0.1:1/");
    console.browser.Navigate(server.url("/page?title=main"));
    EXPECT_TRUE(showsTitle(console, "main"));
}

TEST_F(Browser, WhenTheWebProcessDiesTheClientsOwnPageIsShownAgain) {
    BrowserForm local("Crash probe, local page");
    local.show();
    const std::string title = "服务器地址有误 - local";
    local.browser.showHtml("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                           "</title></head><body>local</body></html>");
    ASSERT_TRUE(showsTitle(local, title));
    const int dead = theOneWebProcess();
    ASSERT_NE(dead, 0);

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(kill(dead, SIGKILL), 0);
    // The title is gone with the process, and comes back with the page.
    harness->pumpUntil([&] { return local.browser.LocationName() != title; }, kPatienceMs);
    EXPECT_TRUE(showsTitle(local, title));
    ::testing::internal::GetCapturedStderr();
}

} // namespace
} // namespace platform::gtk::test
