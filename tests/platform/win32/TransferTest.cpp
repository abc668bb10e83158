// The transfer control over WinINet, beside the system's browser in the same process.

#include "Win32Fixture.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/WebBrowser.h"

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
    std::string fetch(TransferForm& form, const std::string& url) {
        form.inet.Execute(url);
        EXPECT_TRUE(pumpUntil([&] { return !form.inet.StillExecuting(); }, 30000));
        return form.inet.GetChunk(5000);
    }
};

TEST_F(TransferTest, TheTransferCarriesTheCookiesThatTheBrowserReceived) {
    TransferForm form;
    form.show();
    EXPECT_EQ(fetch(form, httpBase() + "echo-cookie"), "");
    // The login page's cookie reaches the browser, and the poll must carry it: both go
    // through WinINet's one cookie store of the process.
    form.browser.Navigate(httpBase() + "set-cookie");
    std::string cookie;
    for (int i = 0; i < 40 && cookie.empty(); ++i) {
        pump(250);
        cookie = fetch(form, httpBase() + "echo-cookie");
    }
    EXPECT_NE(cookie.find("lasting=1"), std::string::npos) << cookie;
}

TEST_F(TransferTest, AFormUnloadedDuringATransferLeavesTheNextOneWorking) {
    auto first = std::make_unique<TransferForm>();
    first->inet.Execute(httpBase() + "slow?ms=3000");
    EXPECT_TRUE(first->inet.StillExecuting());
    // Unloading does not wait for the network; the worker finishes on its own.
    first->unload();
    first.reset();

    TransferForm second;
    EXPECT_EQ(fetch(second, httpBase() + "slow?ms=10&n=4"), "0123");
}

} // namespace
} // namespace platform::win32::test
