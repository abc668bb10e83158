#pragma once

// A client on the simulated platform, and the steps that most tests take with it.

#include "app/Client.h"
#include "common/BaseAddress.h"
#include "platform/sim/AnsiCodePage.h"
#include "platform/sim/SimControls.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "toolkit/Text.h"

#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <tuple>

namespace app::test {

inline const std::string kLoginPage = common::pageAddress("kflogin.asp");
inline const std::string kMainPage = common::pageAddress("main.asp");
inline const std::string kPollAddress = common::pageAddress("l.asp?jsuserid=");
inline const std::string kManagementTitle = "Orvane 客服-管理端";

// A tray record's fields before the tip, of either form of the record.
template <typename Record>
auto trayFields(const Record& r) {
    return std::tuple(r.cbSize, r.hWnd, r.uID, r.uFlags, r.uCallbackMessage, r.hIcon);
}

class ClientFixture {
public:
    explicit ClientFixture(platform::sim::Options options = {})
        : sim(std::move(options)), client(std::make_unique<app::Client>()) {
        sim.pageTitles[kLoginPage] = "客服登录";
        sim.pageTitles[kMainPage] = "客服工作台";
    }

    // Runs the start-up sequence; false when it ended the program.
    bool start() {
        return sim.guard([&] { client->Main(); });
    }

    // The agent logs in: the page moves on to the management page by the web application's own
    // doing, and the next tick of the login watch sees it.
    void login(const std::string& title = kManagementTitle) {
        loginBrowser().showPage(common::pageAddress("kfadmin.asp"), title);
        sim.advance(1000);
    }

    // Starts the client and logs the agent in. A test checks the result with ASSERT_TRUE, so
    // that it stops at once where the login did not happen, with the reason and the log.
    [[nodiscard]] ::testing::AssertionResult startAndLogin() {
        if (!start()) {
            return ::testing::AssertionFailure()
                   << "the start-up sequence ended the program; the log:" << sim.log();
        }
        sim.advance(1000); // the login page has loaded and the watch has seen its title
        login();
        if (!client->tray.added()) {
            return ::testing::AssertionFailure()
                   << "the login put no icon in the tray; the log:" << sim.log();
        }
        return ::testing::AssertionSuccess();
    }

    // The poll's answers, one a request, of these lengths in this order and `afterwards` from
    // then on.
    void answerLengths(std::vector<std::size_t> lengths, std::size_t afterwards = 0) {
        auto left = std::make_shared<std::deque<std::size_t>>(lengths.begin(), lengths.end());
        sim.responder = [left, afterwards](const std::string&) {
            platform::sim::HttpAnswer answer;
            std::size_t length = afterwards;
            if (!left->empty()) {
                length = left->front();
                left->pop_front();
            }
            answer.body = std::string(length, 'x');
            return answer;
        };
    }

    // The tray record's fields before the tip as the client designs them: the same in the
    // start-up module's record and in the one handed to the shell. Compared with trayFields().
    auto designedTrayFields() {
        return std::tuple<toolkit::DWORD, toolkit::HWND, toolkit::UINT, toolkit::UINT,
                          toolkit::UINT, toolkit::HICON>(88, loginHandle(), 1, 7, 512,
                                                         client->frmMain.icon());
    }

    toolkit::HWND loginHandle() { return client->frmMain.hWnd(); }
    platform::sim::SimWindow& loginWindow() { return *sim.window(loginHandle()); }
    platform::sim::SimBrowser& loginBrowser() { return *sim.browser(loginHandle()); }
    platform::sim::SimWindow* console() {
        return client->Form2.isLoaded() ? sim.window(client->Form2.hWnd()) : nullptr;
    }
    platform::sim::SimBrowser* consoleBrowser() {
        return client->Form2.isLoaded() ? sim.browser(client->Form2.hWnd()) : nullptr;
    }

    void writeFile(const std::string& name, const std::string& content) {
        std::ofstream(sim.appFile(name), std::ios::binary) << content;
    }
    std::string readFile(const std::string& name) {
        std::ifstream in(sim.appFile(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool fileExists(const std::string& name) { return std::ifstream(sim.appFile(name)).good(); }

    platform::sim::SimPlatform sim;
    std::unique_ptr<app::Client> client;
};

} // namespace app::test
