/*
 * Sends the server input it must refuse or render harmless: markup and SQL in texts, missing or
 * foreign form tokens, oversized bodies, malformed fields and unknown addresses. The fixture keeps
 * one agent logged in, whose pages and poll show what reached the help desk; after refused posts
 * the tests also check that nothing was stored. The last test searches the log and the data folder
 * for values that must not appear there.
 */
#include "HelpDesk.h"
#include "HelpDeskServer.h"
#include "TestBrowser.h"
#include "TestServer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace helpdesk::test {
namespace {

class SafetyTest : public ::testing::Test {
protected:
    // The agent's browser needs the server's port, so the members are declared in the order
    // folder, server, browser. Google Test's `ASSERT_` macros cannot be used in a constructor,
    // hence `EXPECT_TRUE`; a failed login is recorded and the test body still runs.
    SafetyTest() : server(dir.path()), agent(server.port()) {
        server.addAgent("alice", kPassword);
        EXPECT_TRUE(agent.login("alice", kPassword));
    }

    // Unusual enough that a match in the log or in a file's bytes cannot be chance.
    static constexpr const char* kPassword = "pa$$word-未曾记录";

    TempDir dir;
    TestServer server;
    TestBrowser agent;
};

TEST_F(SafetyTest, HostileTextComesBackEscapedAndIsStoredUnchanged) {
    // Each name and message holds at least one character that escaping changes. The second name
    // would close a quoted attribute, the third an SQL string; the last message has line breaks
    // and a tab, which must be stored byte for byte.
    const struct {
        const char* name;
        const char* message;
        const char* escapedName;
    } cases[] = {
        {"<script>alert(1)</script>", "<img src=x onerror=alert(1)>",
         "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"\"><b>bold</b>", "he said \"hi\" & 'bye'", "&quot;&gt;&lt;b&gt;bold&lt;/b&gt;"},
        {"Robert'); DROP TABLE visitors;--", "'; DELETE FROM messages WHERE '1'='1",
         "Robert&#39;); DROP TABLE visitors;--"},
        {"张三 & 李四", "第一行\n<第二行>\r\n\t'缩进'", "张三 &amp; 李四"},
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.name);
        TestBrowser visitor(server.port());
        ASSERT_EQ(visitor.writeAsVisitor(text.name, text.message), 303);
        // The visitors of earlier rows are never answered and still wait, so the newest is taken
        // from the back; the check of the name confirms that it is the right one.
        const auto stored = server.desk().chat().waitingVisitors(1).back();
        ASSERT_EQ(stored.name, text.name);
        const auto messages = server.desk().chat().conversation(stored.id, 10);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].body, text.message);

        const auto list = agent.get("/Lumrek/main.asp");
        const auto conversation =
            agent.get("/Lumrek/main.asp?visitor=" + std::to_string(stored.id));
        const auto chat = visitor.get("/Lumrek/chat.asp");
        for (const auto* page : {&list, &conversation, &chat}) {
            ASSERT_TRUE(*page);
            EXPECT_EQ((*page)->status, 200);
            // Escaping alters all of these texts, so finding one in its raw form means that a page
            // printed it unescaped.
            EXPECT_EQ((*page)->body.find(text.name), std::string::npos);
            EXPECT_EQ((*page)->body.find(text.message), std::string::npos);
        }
        EXPECT_NE(list->body.find(">" + std::string(text.escapedName) + "<"), std::string::npos);
        EXPECT_NE(conversation->body.find(text.escapedName), std::string::npos);
        // Here the name stands inside a quoted attribute of the form, where an unescaped quote
        // would end the value early.
        EXPECT_NE(chat->body.find("value=\"" + std::string(text.escapedName) + "\""),
                  std::string::npos);
    }
}

TEST_F(SafetyTest, VisitorPostWithoutItsOwnFormTokenIsRefused) {
    TestBrowser visitor(server.port());
    const auto ownToken = visitor.formToken("/Lumrek/chat.asp");
    TestBrowser other(server.port());
    const auto foreignToken = other.formToken("/Lumrek/chat.asp");
    const auto loginToken = TestBrowser(server.port()).formToken("/Lumrek/kflogin.asp");

    // In turn: no token, another visitor's, the login form's, and the visitor's own with its first
    // character cut off.
    for (const auto& token : {std::string(), foreignToken, loginToken, ownToken.substr(1)}) {
        SCOPED_TRACE("token '" + token + "'");
        const auto result = visitor.post("/Lumrek/chat.asp",
                                         {{"name", "x"}, {"message", "hello"}, {"csrf", token}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
    }
    // The reverse case: a token the server did issue, sent without the cookie of the visitor it
    // belongs to.
    TestBrowser cookieless(server.port());
    const auto result = cookieless.post("/Lumrek/chat.asp",
                                        {{"name", "x"}, {"message", "hello"}, {"csrf", ownToken}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 403);
    // Nothing waits for the agent, so the refused posts left no message behind.
    EXPECT_EQ(agent.poll(), "");
}

TEST_F(SafetyTest, OversizedBodiesAreRefusedWith413) {
    TestBrowser visitor(server.port());
    const auto token = visitor.formToken("/Lumrek/chat.asp");
    // The message alone fills the limit, so the other fields push the body just over it. The token
    // is the right one, so the size is the only ground for refusal.
    const auto justOver =
        "name=a&csrf=" + token + "&message=" + std::string(HelpDeskServer::kBodyLimit, 'x');
    const struct {
        const char* what;
        std::string body;
        const char* type;
    } cases[] = {
        {"form just over the limit", justOver, "application/x-www-form-urlencoded"},
        {"a megabyte of form", std::string(1 << 20, 'x'), "application/x-www-form-urlencoded"},
        {"other content", std::string(HelpDeskServer::kBodyLimit + 1, 'x'), "text/plain"},
    };
    for (const auto& request : cases) {
        SCOPED_TRACE(request.what);
        const auto result = visitor.postRaw("/Lumrek/chat.asp", request.body, request.type);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 413);
        EXPECT_NE(result->body.find("提交的内容过大"), std::string::npos);
    }
    EXPECT_EQ(agent.poll(), "");
}

TEST_F(SafetyTest, FieldsAreCheckedForLengthAndForm) {
    std::string chinese;
    // The character takes three bytes in UTF-8, so the longest message accepted is 500 characters
    // or 1500 bytes; one character more is refused.
    for (int i = 0; i < 500; ++i) {
        chinese += "字";
    }
    // In the last two rows, `C3` opens a two-byte sequence but `28` cannot continue one, and `C0
    // AF` spells the slash, `2F`, in two bytes where one is enough, which UTF-8 forbids.
    const struct {
        const char* what;
        std::string name;
        std::string message;
        int status;
    } cases[] = {
        {"longest name and message, all Chinese", std::string(32, 'n'), chinese, 303},
        {"name too long", std::string(33, 'n'), "hello", 400},
        {"message too long", "x", chinese + "字", 400},
        {"blank name", "  ", "hello", 400},
        {"blank message", "x", "\r\n", 400},
        {"control character in name", "a\x01b", "hello", 400},
        {"line break in name", "a\nb", "hello", 400},
        {"not UTF-8", "x", "\xC3\x28", 400},
        {"overlong UTF-8", "x", "\xC0\xAF", 400},
    };
    for (const auto& field : cases) {
        SCOPED_TRACE(field.what);
        TestBrowser visitor(server.port());
        EXPECT_EQ(visitor.writeAsVisitor(field.name, field.message), field.status);
    }
    // Only the first row was accepted, so just one visitor may be waiting after the eight
    // refusals.
    EXPECT_EQ(server.desk().chat().waitingVisitors(1).size(), 1u);
}

TEST_F(SafetyTest, UnknownPagesAre404) {
    TestBrowser browser(server.port());
    // Addresses must match exactly: a longer ending, a further path segment or a different case of
    // letters is a different page.
    for (const auto* target : {"/", "/index.html", "/Lumrek/nothing.asp", "/Lumrek/l.aspx",
                               "/Lumrek/kflogin.asp/x", "/lumrek/kflogin.asp", "/Lumrek/../etc"}) {
        SCOPED_TRACE(target);
        const auto result = browser.get(target);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
    }
    // The poll address exists for GET, but a POST to it is answered like an unknown page.
    const auto post = browser.post("/Lumrek/l.asp", {});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);
}

TEST_F(SafetyTest, PasswordsAndAddressValuesStayOutOfTheLogAndTheDatabase) {
    agent.get("/Lumrek/main.asp?visitor=12345&secret=hunter2");
    TestBrowser second(server.port());
    ASSERT_TRUE(second.login("alice", kPassword));
    server.stop();

    const auto log = server.log();
    EXPECT_NE(log.find("POST /Lumrek/kflogin.asp 303"), std::string::npos) << log;
    // The names of the query stay in the log and both values are gone.
    EXPECT_NE(log.find("GET /Lumrek/main.asp?visitor=&secret= 404"), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("12345"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);

    // Goes through all entries of the folder, so files kept beside the database are searched as
    // well.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(bytes.find(kPassword), std::string::npos) << entry.path();
        // Sessions outlive a restart, so they are stored in some form, but the value of the cookie
        // itself must not be readable in the files.
        EXPECT_EQ(bytes.find(*second.cookie("kfsession")), std::string::npos) << entry.path();
    }
}

} // namespace
} // namespace helpdesk::test
