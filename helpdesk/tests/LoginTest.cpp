/*
 * Tests how agents log in and how their sessions live and end, over HTTP against a test server. A
 * fake clock lets minutes and days pass without waiting. Each TestBrowser keeps its own cookies,
 * so several of them stand for different people, and a session counts as alive when its browser
 * can open the management page.
 */
#include "Pages.h"
#include "TestBrowser.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace helpdesk::test {
namespace {

class LoginTest : public ::testing::Test {
protected:
    LoginTest() : server(dir.path(), clock.clock()) { server.addAgent("alice", kPassword); }

    static constexpr const char* kPassword = "correct horse 电池";

    // A redirect to the login page counts as not reached, as its status is not 200. The call is
    // itself a request made with the browser's session.
    bool reachesManagementPage(TestBrowser& browser) {
        const auto page = browser.get("/Lumrek/kfadmin.asp");
        return page && page->status == 200 &&
               titleOf(page->body).find(kManagementTitleMarker) != std::string::npos;
    }

    // The server is built from the directory and the clock, so both are declared before it and are
    // destroyed after it.
    TempDir dir;
    FakeClock clock;
    TestServer server;
};

TEST_F(LoginTest, GoodLoginOpensTheManagementPageWithItsTitleMarker) {
    TestBrowser browser(server.port());
    ASSERT_TRUE(browser.login("alice", kPassword));

    const auto page = browser.get("/Lumrek/kfadmin.asp");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(titleOf(page->body), "客服-管理端 - alice");
    EXPECT_NE(page->body.find("当前登录：<b>alice</b>"), std::string::npos);

    // Back on the login page the browser goes straight on to the management page.
    const auto again = browser.get("/Lumrek/kflogin.asp");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 303);
    EXPECT_EQ(again->get_header_value("Location"), "/Lumrek/kfadmin.asp");
}

TEST_F(LoginTest, SessionCookieIsHostOnlyHttpOnlyLaxAndScopedToTheApplication) {
    TestBrowser browser(server.port());
    ASSERT_TRUE(browser.login("alice", kPassword));
    ASSERT_EQ(browser.lastSetCookies().size(), 1u);
    const auto& header = browser.lastSetCookies().front();
    // rfind at position 0 checks that the header starts with the name.
    EXPECT_EQ(header.rfind("kfsession=", 0), 0u) << header;
    EXPECT_NE(header.find("; Path=/Lumrek/"), std::string::npos) << header;
    EXPECT_NE(header.find("; HttpOnly"), std::string::npos) << header;
    EXPECT_NE(header.find("; SameSite=Lax"), std::string::npos) << header;
    // Without a Domain attribute the browser returns the cookie to this host alone and not to its
    // subdomains.
    EXPECT_EQ(header.find("Domain"), std::string::npos) << header;
}

TEST_F(LoginTest, WrongLoginShowsTheFormAgainWithAMessage) {
    // A wrong password, part of the right one, a name in another case and an unknown name must
    // give the same message, so that the answer does not tell which names exist.
    const struct {
        const char* name;
        const char* password;
    } cases[] = {
        {"alice", "wrong"},
        {"alice", "correct horse"},
        {"Alice", kPassword},
        {"bob", kPassword},
    };
    for (const auto& attempt : cases) {
        SCOPED_TRACE(std::string(attempt.name) + " / " + attempt.password);
        TestBrowser browser(server.port());
        const auto token = browser.formToken("/Lumrek/kflogin.asp");
        const auto result =
            browser.post("/Lumrek/kflogin.asp",
                         {{"name", attempt.name}, {"password", attempt.password}, {"csrf", token}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_NE(result->body.find("用户名或密码错误"), std::string::npos);
        // The new form carries a token again, so the agent can retry from this page.
        EXPECT_FALSE(csrfFieldOf(result->body).empty());
        EXPECT_FALSE(browser.cookie("kfsession"));
        EXPECT_FALSE(reachesManagementPage(browser));
    }
}

TEST_F(LoginTest, ManagementPageWithoutALiveSessionLeadsToTheLoginPage) {
    TestBrowser stranger(server.port());
    stranger.setCookie("kfsession", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const auto page = stranger.get("/Lumrek/kfadmin.asp");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
    EXPECT_EQ(page->get_header_value("Location"), "/Lumrek/kflogin.asp");
    EXPECT_EQ(page->body.find(kManagementTitleMarker), std::string::npos);
}

TEST_F(LoginTest, LoginPostWithoutItsFormTokenIsRefused) {
    TestBrowser browser(server.port());
    const auto ownToken = browser.formToken("/Lumrek/kflogin.asp");
    TestBrowser other(server.port());
    const auto foreignToken = other.formToken("/Lumrek/kflogin.asp");
    // With equal tokens the foreign one below would prove nothing.
    ASSERT_NE(ownToken, foreignToken);

    // The name and password are right in each round, so the token alone causes the refusal:
    // missing, taken from another browser, or one character too long.
    for (const auto& token : {std::string(), foreignToken, ownToken + "x"}) {
        SCOPED_TRACE("token '" + token + "'");
        const auto result = browser.post(
            "/Lumrek/kflogin.asp", {{"name", "alice"}, {"password", kPassword}, {"csrf", token}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
        EXPECT_FALSE(browser.cookie("kfsession"));
    }
}

TEST_F(LoginTest, FiveFailuresInAMinuteHoldBackTheNameUntilTheMinuteHasPassed) {
    TestBrowser browser(server.port());
    // The failures fall at 0, 5, 10, 15 and 20 seconds, and the clock then stands at 25. The first
    // one is a minute old at 60, hence the Retry-After of 35, and even the right password is
    // refused until then.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(browser.login("alice", "guess" + std::to_string(i)));
        clock.advance(5);
    }
    const auto token = browser.formToken("/Lumrek/kflogin.asp");
    const auto refused = browser.post(
        "/Lumrek/kflogin.asp", {{"name", "alice"}, {"password", kPassword}, {"csrf", token}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "35");
    EXPECT_FALSE(browser.cookie("kfsession"));

    // Other names are not held back.
    server.addAgent("bob", "bob's password");
    TestBrowser bob(server.port());
    EXPECT_TRUE(bob.login("bob", "bob's password"));

    clock.advance(35);
    EXPECT_TRUE(browser.login("alice", kPassword));
}

TEST_F(LoginTest, SessionLastsWhileUsedAndEndsAfterADayWithoutARequest) {
    TestBrowser browser(server.port());
    ASSERT_TRUE(browser.login("alice", kPassword));
    // Each step stays two minutes below the limit, but together they go well beyond it: the
    // session survives because every poll renews it.
    for (int day = 0; day < 3; ++day) {
        clock.advance(SessionStore::kIdleLimitSeconds - 120);
        browser.poll();
    }
    EXPECT_TRUE(reachesManagementPage(browser));

    // No time has passed since the last request, so this is exactly the limit, which must already
    // end the session.
    clock.advance(SessionStore::kIdleLimitSeconds);
    EXPECT_FALSE(reachesManagementPage(browser));
}

TEST_F(LoginTest, LogoutEndsTheSessionForGood) {
    TestBrowser browser(server.port());
    ASSERT_TRUE(browser.login("alice", kPassword));
    // Copied before the logout removes the cookie, for the replay at the end.
    const auto oldToken = *browser.cookie("kfsession");

    const auto refused = browser.post("/Lumrek/logout.asp", {{"csrf", "forged"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_TRUE(reachesManagementPage(browser));

    const auto token = browser.formToken("/Lumrek/kfadmin.asp");
    const auto result = browser.post("/Lumrek/logout.asp", {{"csrf", token}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    EXPECT_FALSE(browser.cookie("kfsession"));

    // Sending the old cookie again shows that the session has ended on the server and was not
    // merely forgotten by the browser.
    TestBrowser replay(server.port());
    replay.setCookie("kfsession", oldToken);
    EXPECT_FALSE(reachesManagementPage(replay));
}

TEST_F(LoginTest, NewPasswordEndsTheAgentsSessions) {
    TestBrowser browser(server.port());
    ASSERT_TRUE(browser.login("alice", kPassword));
    // Adding a name that exists replaces its password, which must also end the session opened with
    // the old one.
    server.addAgent("alice", "a new password");
    EXPECT_FALSE(reachesManagementPage(browser));
    EXPECT_FALSE(browser.login("alice", kPassword));
    EXPECT_TRUE(browser.login("alice", "a new password"));
}

} // namespace
} // namespace helpdesk::test
