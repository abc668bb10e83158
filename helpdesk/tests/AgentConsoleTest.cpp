/*
 * Drives the agents' console over HTTP against a server running in the test process, with one
 * browser logged in as an agent and another acting as a visitor. The fixture leaves one visitor
 * waiting before each test, and the tests then read the pages, send replies and check status,
 * redirect and page text. Whether the visitor still waits is read either from the waiting section
 * of the working page or from the agent's poll, which is non-empty as long as someone waits.
 */
#include "TestBrowser.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace helpdesk::test {
namespace {

class AgentConsoleTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the folder must stay declared before the server,
    // and the server before the browsers that need its port. The checks are EXPECT because ASSERT
    // returns from the function, which a constructor does not allow.
    AgentConsoleTest() : server(dir.path()), agent(server.port()), visitor(server.port()) {
        server.addAgent("alice", "alice's password");
        EXPECT_TRUE(agent.login("alice", "alice's password"));
        EXPECT_EQ(visitor.writeAsVisitor("张三", "我的订单还没到"), 303);
        // at(0) throws on an empty list, so a setup whose message never arrived fails here and not
        // later with a meaningless id.
        visitorId = std::to_string(server.desk().chat().waitingVisitors(1).at(0).id);
    }

    std::string mainPage() {
        const auto page = agent.get("/Lumrek/main.asp");
        EXPECT_TRUE(page && page->status == 200);
        // A failed request gives an empty string, on which waitingSection() throws.
        return page ? page->body : std::string();
    }

    // Relies on the waiting heading coming before the answered one. Without the first, substr()
    // throws; without the second, the section runs to the end of the page.
    static std::string waitingSection(const std::string& html) {
        const auto start = html.find("<h2>等待回复");
        const auto end = html.find("<h2>已接待");
        return html.substr(start, end - start);
    }

    TempDir dir;
    TestServer server;
    TestBrowser agent;
    TestBrowser visitor;
    std::string visitorId;
};

TEST_F(AgentConsoleTest, MainPageRefreshesItselfAndListsTheWaitingVisitor) {
    const auto html = mainPage();
    EXPECT_NE(html.find("<meta http-equiv=\"refresh\" content=\"5\">"), std::string::npos);
    EXPECT_NE(html.find("当前登录：<b>alice</b>"), std::string::npos);
    const auto waiting = waitingSection(html);
    EXPECT_NE(waiting.find("张三"), std::string::npos);
    EXPECT_NE(waiting.find("我的订单还没到"), std::string::npos);
    EXPECT_NE(waiting.find("/Lumrek/main.asp?visitor=" + visitorId), std::string::npos);
}

TEST_F(AgentConsoleTest, AnsweringTakesTheVisitorOffTheWaitingListAndReachesTheVisitor) {
    const auto conversation = agent.get("/Lumrek/main.asp?visitor=" + visitorId);
    ASSERT_TRUE(conversation);
    EXPECT_NE(conversation->body.find("我的订单还没到"), std::string::npos);
    EXPECT_EQ(conversation->body.find("http-equiv=\"refresh\""), std::string::npos)
        << "a reload would lose the reply being typed";

    // The form token comes from the conversation page just fetched, as a browser would send it.
    const auto result = agent.post("/Lumrek/main.asp", {{"visitor", visitorId},
                                                        {"message", "马上为您查询。"},
                                                        {"csrf", csrfFieldOf(conversation->body)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    EXPECT_EQ(result->get_header_value("Location"), "/Lumrek/main.asp");

    const auto html = mainPage();
    EXPECT_EQ(waitingSection(html).find("张三"), std::string::npos);
    // Searching from the answered heading proves the move between lists; if that heading is
    // missing, the search starts at npos and finds nothing.
    EXPECT_NE(html.find("张三", html.find("<h2>已接待")), std::string::npos);

    const auto chat = visitor.get("/Lumrek/chat.asp");
    ASSERT_TRUE(chat);
    EXPECT_NE(chat->body.find("客服 alice"), std::string::npos);
    EXPECT_NE(chat->body.find("马上为您查询。"), std::string::npos);
}

TEST_F(AgentConsoleTest, TheConversationPageOffersItselfInANewWindow) {
    const auto conversation = agent.get("/Lumrek/main.asp?visitor=" + visitorId);
    ASSERT_TRUE(conversation);
    EXPECT_NE(
        conversation->body.find("<a href=\"/Lumrek/main.asp?visitor=" + visitorId +
                                "\" target=\"_blank\">在新窗口中打开 Open in a new window</a>"),
        std::string::npos)
        << conversation->body;
    // The link is the conversation's alone: the list keeps its links in the same window.
    EXPECT_EQ(mainPage().find("_blank"), std::string::npos);
}

TEST_F(AgentConsoleTest, RefusedRepliesLeaveTheVisitorWaiting) {
    // One token serves several cases, so a refused post must not use it up. "1 OR 1=1" begins with
    // a digit to catch a parser that stops early and reads 1.
    const auto token = agent.formToken("/Lumrek/main.asp?visitor=" + visitorId);
    const struct {
        const char* what;
        httplib::Params fields;
        int status;
    } cases[] = {
        {"no form token", {{"visitor", visitorId}, {"message", "好的"}}, 403},
        {"a visitor's form token",
         {{"visitor", visitorId},
          {"message", "好的"},
          {"csrf", visitor.formToken("/Lumrek/chat.asp")}},
         403},
        {"no such visitor", {{"visitor", "999"}, {"message", "好的"}, {"csrf", token}}, 404},
        {"not a visitor number",
         {{"visitor", "1 OR 1=1"}, {"message", "好的"}, {"csrf", token}},
         404},
        {"blank reply", {{"visitor", visitorId}, {"message", " \r\n"}, {"csrf", token}}, 400},
        {"reply too long",
         {{"visitor", visitorId}, {"message", std::string(501, 'x')}, {"csrf", token}},
         400},
    };
    for (const auto& attempt : cases) {
        SCOPED_TRACE(attempt.what);
        const auto result = agent.post("/Lumrek/main.asp", attempt.fields);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, attempt.status);
        // All cases share one visitor, so a reply wrongly accepted would empty the poll here.
        EXPECT_FALSE(agent.poll().empty());
    }
}

TEST_F(AgentConsoleTest, WorkingPagesNeedASession) {
    TestBrowser stranger(server.port());
    for (const auto* target : {"/Lumrek/main.asp", "/Lumrek/kfadmin.asp"}) {
        SCOPED_TRACE(target);
        const auto result = stranger.get(target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 303);
        EXPECT_EQ(result->get_header_value("Location"), "/Lumrek/kflogin.asp");
    }
    // No form token is sent, yet the answer is the redirect and not 403: the session is checked
    // first.
    const auto reply =
        stranger.post("/Lumrek/main.asp", {{"visitor", visitorId}, {"message", "x"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 303);
    EXPECT_FALSE(agent.poll().empty());
}

} // namespace
} // namespace helpdesk::test
