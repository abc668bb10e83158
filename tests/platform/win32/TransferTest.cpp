// The transfer control over WinINet, beside the system's browser in the same process.

#include "Win32Fixture.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/WebBrowser.h"

#include <cstdlib>
#include <memory>

namespace platform::win32::test {
namespace {

class TransferForm : public toolkit::Form {
public:
    TransferForm() : toolkit::Form({"Transfers", 3000, 2000, toolkit::IconId::Normal}) {}
    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
    toolkit::Inet inet{*this};
};

class TransferTest : public Win32Fixture {
protected:
    // The test server that run_gtest.py starts and names in ORVANEKF_TEST_BASE.
    std::string base() {
        const char* base = std::getenv("ORVANEKF_TEST_BASE");
        if (!base || !*base) {
            ADD_FAILURE() << "ORVANEKF_TEST_BASE names no test server";
            return "http://127.0.0.1:9/";
        }
        return base;
    }

    std::string fetch(TransferForm& form, const std::string& url) {
        form.inet.Execute(url);
        EXPECT_TRUE(pumpUntil([&] { return !form.inet.StillExecuting(); }, 30000));
        return form.inet.GetChunk(5000);
    }
};

TEST_F(TransferTest, TheTransferCarriesTheCookiesThatTheBrowserReceived) {
    TransferForm form;
    form.show();
    EXPECT_EQ(fetch(form, base() + "echo-cookie"), "");
    // The login page's cookie reaches the browser, and the poll must carry it: both go
    // through WinINet's one cookie store of the process.
    form.browser.Navigate(base() + "set-cookie");
    std::string cookie;
    for (int i = 0; i < 40 && cookie.empty(); ++i) {
        pump(250);
        cookie = fetch(form, base() + "echo-cookie");
    }
    EXPECT_NE(cookie.find("lasting=1"), std::string::npos) << cookie;
}

TEST_F(TransferTest, AFormUnloadedDuringATransferLeavesTheNextOneWorking) {
    auto first = std::make_unique<TransferForm>();
    first->inet.Execute(base() + "slow?ms=3000");
    EXPECT_TRUE(first->inet.StillExecuting());
    // Unloading does not wait for the network; the worker finishes on its own.
    first->unload();
    first.reset();

    TransferForm second;
    EXPECT_EQ(fetch(second, base() + "slow?ms=10&n=4"), "0123");
}

} // namespace
} // namespace platform::win32::test
