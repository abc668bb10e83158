/*
 * Opens the same data folder a second time and checks what has carried over. Each earlier server
 * or help desk lives in an inner scope, whose end destroys it before the folder is opened again;
 * only plain strings such as cookies, tokens and passwords cross from one to the next. The last
 * test looks at the file permissions the help desk sets on its folder and database.
 */
#include "DemoAgent.h"
#include "TestBrowser.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace helpdesk::test {
namespace {

TEST(PersistenceTest, AgentsSessionsVisitorsAndFormTokensSurviveARestart) {
    TempDir dir;
    std::string session;
    std::string visitorCookie;
    std::string visitorToken;
    {
        TestServer server(dir.path());
        server.addAgent("alice", "alice's password");
        TestBrowser agent(server.port());
        ASSERT_TRUE(agent.login("alice", "alice's password"));
        // The browser ends with this scope, so its cookie is copied out. A new browser presents it
        // later without logging in, which only works if the session itself was stored.
        session = *agent.cookie("kfsession");
        TestBrowser visitor(server.port());
        ASSERT_EQ(visitor.writeAsVisitor("张三", "重启前的留言"), 303);
        visitorCookie = *visitor.cookie("kfvisitor");
        // Fetched after the visitor cookie was set, so the token belongs to that visitor and must
        // still be accepted together with the cookie after the restart.
        visitorToken = visitor.formToken("/Lumrek/chat.asp");
    }

    TestServer server(dir.path());
    TestBrowser agent(server.port());
    agent.setCookie("kfsession", session);
    const auto admin = agent.get("/Lumrek/kfadmin.asp");
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->status, 200);
    const auto waiting = agent.poll();
    EXPECT_FALSE(waiting.empty());

    TestBrowser visitor(server.port());
    visitor.setCookie("kfvisitor", visitorCookie);
    const auto result =
        visitor.post("/Lumrek/chat.asp",
                     {{"name", "张三"}, {"message", "重启后的留言"}, {"csrf", visitorToken}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    const auto chat = visitor.get("/Lumrek/chat.asp");
    ASSERT_TRUE(chat);
    EXPECT_NE(chat->body.find("重启前的留言"), std::string::npos);
    EXPECT_NE(chat->body.find("重启后的留言"), std::string::npos);
    // `waiting` was taken before the second message, so a longer answer shows that the new message
    // joined the old one.
    EXPECT_GT(agent.poll().size(), waiting.size());

    TestBrowser again(server.port());
    EXPECT_TRUE(again.login("alice", "alice's password"));
}

TEST(PersistenceTest, DemoAgentIsMadeOnlyForAHelpDeskWithoutAgents) {
    TempDir dir;
    std::string password;
    {
        HelpDesk desk(dir.path());
        const auto first = createDemoAgentIfNone(desk);
        ASSERT_TRUE(first);
        password = *first;
        EXPECT_GE(password.size(), 12u);
        EXPECT_FALSE(createDemoAgentIfNone(desk));
    }
    {
        HelpDesk desk(dir.path());
        EXPECT_FALSE(createDemoAgentIfNone(desk));
    }
    TestServer server(dir.path());
    TestBrowser demo(server.port());
    EXPECT_TRUE(demo.login("demo", password));

    TempDir other;
    HelpDesk withAgent(other.path());
    // The store takes a finished hash, so this agent could not log in with "x"; here it only
    // matters that an agent exists.
    withAgent.agents().setPassword("alice", "x");
    EXPECT_FALSE(createDemoAgentIfNone(withAgent));
}

TEST(PersistenceTest, DataFolderAndDatabaseAreTheOwnersAlone) {
    TempDir dir;
    const auto data = dir.path() / "nested" / "data";
    HelpDesk desk(data);
    using std::filesystem::perms;
    // Masking with `perms::all` keeps the nine read, write and execute bits and drops others, such
    // as a set-group-ID bit inherited from the parent folder. What remains must be 0700 here and
    // 0600 for the database.
    EXPECT_EQ(std::filesystem::status(data).permissions() & perms::all, perms::owner_all);
    EXPECT_EQ(std::filesystem::status(HelpDesk::databaseFile(data)).permissions() & perms::all,
              perms::owner_read | perms::owner_write);
}

} // namespace
} // namespace helpdesk::test
