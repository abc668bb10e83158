/*
 * Checks the short text with which an agent's client learns that visitors are waiting. Visitors
 * write through the chat form, agents answer through the conversation page, and the tests compare
 * the poll answers before and after. They look at whether the answer is empty and how its length
 * changes, not at its wording. The last test reads the server's log to see how the polls were
 * carried.
 */
#include "TestBrowser.h"
#include "TestServer.h"
#include "Tokens.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace helpdesk::test {
namespace {

class PollTest : public ::testing::Test {
protected:
    PollTest() : server(dir.path()) {
        server.addAgent("alice", "alice's password");
        server.addAgent("bob", "bob's password");
    }

    // Gives the id at the front of the waiting list, or 0 when nobody waits. Who stands there
    // changes as visitors are answered, so it is asked afresh before each reply.
    int firstVisitorId() {
        const auto waiting = server.desk().chat().waitingVisitors(1);
        return waiting.empty() ? 0 : static_cast<int>(waiting.front().id);
    }

    // Loads the visitor's conversation page first, since the post needs the form token issued to
    // this agent's session. Anything but a 303 counts as failure, a lost connection included.
    bool reply(TestBrowser& agent, int visitorId, const std::string& text) {
        const auto token = agent.formToken("/Lumrek/main.asp?visitor=" + std::to_string(visitorId));
        const auto result = agent.post(
            "/Lumrek/main.asp",
            {{"visitor", std::to_string(visitorId)}, {"message", text}, {"csrf", token}});
        return result && result->status == 303;
    }

    // Declared before the server, so the folder exists when the server opens it and is removed
    // only after the server is gone.
    TempDir dir;
    TestServer server;
};

TEST_F(PollTest, AnswerIsEmptyUntilSomethingWaitsAndGrowsWithWhatWaits) {
    TestBrowser agent(server.port());
    // `poll()` gives "(no answer)" when the request fails, so an empty string proves that the
    // server did answer.
    EXPECT_EQ(agent.poll(), "") << "no session";

    ASSERT_TRUE(agent.login("alice", "alice's password"));
    const auto idle = agent.get("/Lumrek/l.asp?jsuserid=");
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->status, 200);
    EXPECT_EQ(idle->body, "") << "nothing waiting";
    EXPECT_EQ(idle->get_header_value("Content-Type"), "text/plain; charset=utf-8");

    TestBrowser visitor(server.port());
    ASSERT_EQ(visitor.writeAsVisitor("张三", "你好"), 303);
    const auto one = agent.poll();
    EXPECT_FALSE(one.empty());

    ASSERT_EQ(visitor.writeAsVisitor("张三", "在吗？"), 303);
    const auto two = agent.poll();
    // The same visitor has written again, so the answer grows with messages and not only with
    // visitors.
    EXPECT_GT(two.size(), one.size());

    TestBrowser otherVisitor(server.port());
    ASSERT_EQ(otherVisitor.writeAsVisitor("李四", "请问"), 303);
    const auto three = agent.poll();
    EXPECT_GT(three.size(), two.size());

    ASSERT_TRUE(reply(agent, firstVisitorId(), "您好，请讲。"));
    const auto afterOneAnswer = agent.poll();
    EXPECT_FALSE(afterOneAnswer.empty());
    EXPECT_LT(afterOneAnswer.size(), three.size());

    ASSERT_TRUE(reply(agent, firstVisitorId(), "您好。"));
    // Three messages were waiting and two replies emptied the poll: one reply settles everything
    // its visitor has written so far.
    EXPECT_EQ(agent.poll(), "") << "everyone answered";
}

// A client must be able to tell a signed-out agent from one for whom nothing waits: without a
// live session the poll is answered 401, with an empty body, whatever waits meanwhile.
TEST_F(PollTest, WithoutALiveSessionThePollIsAnswered401AndEmpty) {
    TestBrowser visitor(server.port());
    ASSERT_EQ(visitor.writeAsVisitor("张三", "你好"), 303);

    TestBrowser agent(server.port());
    TestBrowser forged(server.port());
    forged.setCookie("kfsession", randomToken());
    TestBrowser loggedOut(server.port());
    ASSERT_TRUE(loggedOut.login("alice", "alice's password"));
    // Copied before the logout, as the answer to it may delete the cookie from the jar. Another
    // browser then presents the old token, which shows that the session has ended on the server
    // and not just in the browser.
    const auto oldToken = *loggedOut.cookie("kfsession");
    const auto csrf = loggedOut.formToken("/Lumrek/kfadmin.asp");
    const auto logout = loggedOut.post("/Lumrek/logout.asp", {{"csrf", csrf}});
    ASSERT_TRUE(logout);
    ASSERT_EQ(logout->status, 303);
    TestBrowser replay(server.port());
    replay.setCookie("kfsession", oldToken);

    const std::vector<std::pair<const char*, TestBrowser*>> withoutSession = {
        {"no cookie", &agent}, {"an unknown token", &forged}, {"a session logged out", &replay}};
    for (const auto& [what, browser] : withoutSession) {
        SCOPED_TRACE(what);
        const auto answer = browser->get("/Lumrek/l.asp?jsuserid=");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        EXPECT_EQ(answer->body, "");
        EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-store");
    }

    // The browser refused above now logs in and sees the same waiting message, so the 401 depended
    // on the session alone.
    ASSERT_TRUE(agent.login("alice", "alice's password"));
    const auto live = agent.get("/Lumrek/l.asp?jsuserid=");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->status, 200);
    EXPECT_FALSE(live->body.empty());
}

TEST_F(PollTest, AVisitorAnsweredByOneAgentWaitsForThatAgentAlone) {
    TestBrowser alice(server.port());
    TestBrowser bob(server.port());
    ASSERT_TRUE(alice.login("alice", "alice's password"));
    ASSERT_TRUE(bob.login("bob", "bob's password"));

    TestBrowser visitor(server.port());
    ASSERT_EQ(visitor.writeAsVisitor("王五", "第一条"), 303);
    EXPECT_FALSE(alice.poll().empty());
    // Nobody has answered yet, so both agents are told. Once alice has replied, the visitor's
    // second message shows up in her poll and bob's stays empty.
    EXPECT_FALSE(bob.poll().empty());

    ASSERT_TRUE(reply(alice, firstVisitorId(), "我来处理。"));
    ASSERT_EQ(visitor.writeAsVisitor("王五", "第二条"), 303);
    EXPECT_FALSE(alice.poll().empty());
    EXPECT_EQ(bob.poll(), "");
}

TEST_F(PollTest, AnswerStaysWithinWhatTheClientReads) {
    TestBrowser agent(server.port());
    ASSERT_TRUE(agent.login("alice", "alice's password"));
    for (int i = 0; i < 1500; ++i) {
        // A new random token each time makes 1500 separate visitors. They are posted straight to
        // the chat, which spares a page load and a form post for each.
        server.desk().chat().postFromVisitor(randomToken(), "访客", "消息");
    }
    const auto answer = agent.poll();
    // The lower bound shows that the answer is filled almost to its limit; without it an empty or
    // very short answer would pass as well.
    EXPECT_GT(answer.size(), 4000u);
    EXPECT_LE(answer.size(), 4096u);
}

// The client polls with nothing but the session cookie, every three seconds, and expects one
// connection to carry all of its polls.
TEST_F(PollTest, PollsWithOnlyTheCookieShareOneKeepAliveConnection) {
    std::string cookie;
    {
        TestBrowser agent(server.port());
        ASSERT_TRUE(agent.login("alice", "alice's password"));
        cookie = "kfsession=" + *agent.cookie("kfsession");
        TestBrowser visitor(server.port());
        ASSERT_EQ(visitor.writeAsVisitor("张三", "你好"), 303);
    }
    httplib::Client poller("127.0.0.1", server.port());
    poller.set_keep_alive(true);
    constexpr int kPolls = 12;
    for (int i = 0; i < kPolls; ++i) {
        const auto result = poller.Get("/Lumrek/l.asp?jsuserid=", {{"Cookie", cookie}});
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->body.empty());
    }
    // Stopping joins the server's thread, so the log is read only after the server has finished
    // with it.
    server.stop();

    // The group captures the connection number. Lines of the login and the visitor's requests do
    // not match, nor does a poll with a status other than 200, so twelve matches and one distinct
    // number mean that one connection carried all the polls.
    static const std::regex pollLine(
        R"(^GET /Lumrek/l\.asp\?jsuserid= 200 \d+ sent=\d+ conn=(\d+)$)");
    std::set<std::string> connections;
    int polls = 0;
    std::istringstream log(server.log());
    for (std::string line; std::getline(log, line);) {
        std::smatch match;
        if (std::regex_match(line, match, pollLine)) {
            ++polls;
            connections.insert(match[1].str());
        }
    }
    EXPECT_EQ(polls, kPolls);
    EXPECT_EQ(connections.size(), 1u) << server.log();
}

} // namespace
} // namespace helpdesk::test
