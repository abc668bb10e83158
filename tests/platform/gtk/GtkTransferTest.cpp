// The transfer control against a server of its own: the browsers' cookies travel with the
// request, and one connection serves one poll after another.

#include "GtkTestSupport.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/WebBrowser.h"

#include <gtest/gtest.h>

namespace platform::gtk::test {
namespace {

class PollForm : public toolkit::Form {
public:
    PollForm() : toolkit::Form({"Poll probe", 3000, 2000, toolkit::IconId::Normal}) {}
    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
    toolkit::Inet inet{*this};
};

class Transfer : public GtkTest {
protected:
    // Execute() only starts the request, so the main loop runs until the control is idle. The
    // check is an EXPECT because an ASSERT cannot stand in a function that returns a value. At
    // most 5000 characters of the answer come back.
    std::string fetch(PollForm& form, const std::string& url) {
        form.inet.Execute(url);
        EXPECT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 15000));
        return form.inet.GetChunk(5000);
    }

    TestServer server;
};

TEST_F(Transfer, CarriesTheBrowsersCookiesSessionCookiesIncluded) {
    PollForm form;
    form.show();
    // An empty answer first shows that the cookies found later came from the browser's visit.
    EXPECT_EQ(fetch(form, server.url("/echo-cookie")), "");
    form.browser.Navigate(server.url("/set-cookie"));
    ASSERT_TRUE(
        harness->pumpUntil([&] { return form.browser.LocationName() == "set"; }, kPatienceMs));
    const std::string cookies = fetch(form, server.url("/echo-cookie"));
    EXPECT_NE(cookies.find("session=s3cr3t"), std::string::npos) << cookies;
    EXPECT_NE(cookies.find("lasting=1"), std::string::npos) << cookies;
}

TEST_F(Transfer, ReusesItsConnectionFromOneRequestToTheNext) {
    PollForm form;
    form.load();
    const std::string first = fetch(form, server.url("/peer"));
    // Equal answers from /peer are the sign of one connection serving them all; without this
    // check, three failed requests would be equal too.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(fetch(form, server.url("/peer")), first);
    EXPECT_EQ(fetch(form, server.url("/peer")), first);
}

TEST_F(Transfer, AFormUnloadedWhileARequestStartsLeavesNothingBehind) {
    {
        PollForm form;
        form.load();
        form.inet.Execute(server.url("/echo-cookie"));
        // No pumping between Execute() and unload(), so the request is still at its start when the
        // form goes.
        form.unload();
        // The cookie lookup answers after the control is gone.
        harness->pump(500);
    }
    PollForm again;
    again.load();
    // A new form must still get an answer after the abandoned request.
    EXPECT_EQ(fetch(again, server.url("/peer")).empty(), false);
}

} // namespace
} // namespace platform::gtk::test
