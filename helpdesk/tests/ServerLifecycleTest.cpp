#include "HelpDesk.h"
#include "HelpDeskServer.h"
#include "TestBrowser.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace helpdesk::test {
namespace {

// A stop must not wait for idle keep-alive connections to time out: with an hour's keep-alive
// this test would run into the test time-out instead.
TEST(ServerLifecycleTest, StopClosesIdleKeepAliveConnections) {
    TempDir dir;
    TestServer server(dir.path(), systemNow, 3600);
    TestBrowser first(server.port());
    TestBrowser second(server.port());
    ASSERT_TRUE(first.get("/Lumrek/chat.asp"));
    ASSERT_TRUE(second.get("/Lumrek/kflogin.asp"));
    server.stop();
    EXPECT_EQ(server.stats().connections, 2u);
}

TEST(ServerLifecycleTest, StopBeforeRunAndTwiceIsHarmless) {
    TempDir dir;
    HelpDesk desk(dir.path());
    HelpDeskServer server(desk, {});
    server.bind();
    server.stop();
    server.run();
    server.stop();
}

TEST(ServerLifecycleTest, ASecondServerCannotTakeTheSamePort) {
    TempDir dir;
    TempDir otherDir;
    TestServer running(dir.path());
    HelpDesk desk(otherDir.path());
    ServerOptions options;
    options.port = running.port();
    HelpDeskServer second(desk, options);
    EXPECT_THROW(second.bind(), std::runtime_error);
}

} // namespace
} // namespace helpdesk::test
