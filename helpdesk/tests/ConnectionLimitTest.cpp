// The server's limits on its connections: a slow or hostile client is cut off, and the help
// desk keeps answering everyone else meanwhile.

#include "TestBrowser.h"
#include "TestServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace helpdesk::test {
namespace {

using namespace std::chrono_literals;

// A raw connection to the server, for clients no HTTP library would be.
class RawConnection {
public:
    // From the loopback address `from` and source port `fromPort` when given (0: any).
    explicit RawConnection(int port, const char* from = nullptr, int fromPort = 0)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            source.sin_port = htons(static_cast<std::uint16_t>(fromPort));
            inet_pton(AF_INET, from, &source.sin_addr);
            EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source), 0);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A server that has stopped reading leaves a send waiting; this one gives up instead.
        timeval wait{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the server has closed its side or stopped reading.
    bool send(const std::string& bytes) {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Whether the server has closed the connection (or reset it) within the time.
    bool closedWithin(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        char buffer[4096];
        while (std::chrono::steady_clock::now() < end) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0) {
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    return true;
                }
                m_received.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return false;
    }
    const std::string& received() const { return m_received; }
    int sourcePort() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        return ntohs(address.sin_port);
    }

private:
    int m_fd;
    std::string m_received;
};

ConnectionLimits shortLimits() {
    ConnectionLimits limits;
    limits.outsideRequest = 1500ms;
    limits.insideRequest = 1500ms;
    limits.requestHeadBytes = 16 * 1024;
    limits.maxConnections = 4;
    return limits;
}

class ConnectionLimitTest : public ::testing::Test {
protected:
    TempDir dir;
    TestServer server{dir.path(), shortLimits()};
};

TEST_F(ConnectionLimitTest, ARequestSentSlowlyIsCutOffAndOthersAreServedMeanwhile) {
    struct Case {
        const char* what;
        std::string opening; // sent at once
        std::string drip;    // then a byte at a time
    };
    const std::vector<Case> cases = {
        {"the request line", "GET /Lumrek/l.asp", "?jsuserid=alice HTTP/1.1\r\n"},
        {"the headers", "GET /Lumrek/l.asp HTTP/1.1\r\nHost: x\r\n", "X-Slow: aaaaaaaaaaaaaaaa"},
        {"the body",
         "POST /Lumrek/chat.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\n\r\n",
         std::string(100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection slow(server.port());
        ASSERT_TRUE(slow.send(c.opening));
        const auto start = std::chrono::steady_clock::now();
        bool cut = false;
        for (char byte : c.drip) {
            // Each byte comes well within the server's read time-out, which therefore never
            // ends the request; only the limit on the whole request does.
            if (!slow.send(std::string(1, byte)) || slow.closedWithin(400ms)) {
                cut = true;
                break;
            }
            TestBrowser other(server.port());
            EXPECT_EQ(other.poll(), "");
        }
        EXPECT_TRUE(cut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
    EXPECT_GE(server.stats().shutDown, cases.size());
}

// Two clients on two loopback addresses with the same source port are two connections: the
// requests of one do not renew the other's time or its allowance for a request head.
TEST_F(ConnectionLimitTest, AnotherAddressWithTheSameSourcePortDoesNotKeepASlowRequestAlive) {
    RawConnection slow(server.port(), "127.0.0.2");
    RawConnection poller(server.port(), "127.0.0.3", slow.sourcePort());
    ASSERT_TRUE(slow.send("GET /Lumrek/l.asp HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    // Far longer than the limit outside a request; a byte of the head and a whole poll of the
    // other client every 200 ms.
    while (!cut && std::chrono::steady_clock::now() - start < 10s) {
        cut = !slow.send("a") || slow.closedWithin(100ms);
        ASSERT_TRUE(poller.send("GET /Lumrek/l.asp?jsuserid= HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_FALSE(poller.closedWithin(100ms));
    }
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_NE(poller.received().find("HTTP/1.1 "), std::string::npos);
}

TEST_F(ConnectionLimitTest, ConnectionsBeyondTheLimitAreShutTheLongestHeldFirst) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port()));
        std::this_thread::sleep_for(50ms);
    }
    // A sweep or two; within the limit on the time outside a request.
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(held[0]->closedWithin(100ms));
    EXPECT_TRUE(held[1]->closedWithin(100ms));
    for (std::size_t i = 2; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(held[i]->closedWithin(10ms));
    }
    TestBrowser newcomer(server.port());
    EXPECT_EQ(newcomer.poll(), "");
}

TEST_F(ConnectionLimitTest, AHeaderLineBeyondEightKilobytesIsRefused) {
    RawConnection client(server.port());
    ASSERT_TRUE(client.send("GET /Lumrek/l.asp?jsuserid=alice HTTP/1.1\r\nHost: x\r\nX-Big: " +
                            std::string(9000, 'a') + "\r\n\r\n"));
    EXPECT_TRUE(client.closedWithin(3000ms));
    EXPECT_EQ(client.received().rfind("HTTP/1.1 400", 0), 0u) << client.received();
}

TEST_F(ConnectionLimitTest, AClientThatSendsHeaderLinesWithoutEndIsCutOff) {
    RawConnection flood(server.port());
    ASSERT_TRUE(flood.send("GET /Lumrek/l.asp?jsuserid=alice HTTP/1.1\r\nHost: x\r\n"));
    // Each line within cpp-httplib's limit on one line; together far beyond any request head.
    std::string lines;
    for (int i = 0; i < 100; ++i) {
        lines += "X-Flood: " + std::string(1000, 'a') + "\r\n";
    }
    std::size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end && flood.send(lines)) {
        sent += lines.size();
    }
    EXPECT_LT(std::chrono::steady_clock::now(), end) << "the flood was never cut off";
    EXPECT_GE(server.stats().shutDown, 1u);
    // The sweep's interval at loopback speed at most; the system's buffers take some too.
    EXPECT_LT(sent, std::size_t{64} << 20);
    TestBrowser other(server.port());
    EXPECT_EQ(other.poll(), "");
}

TEST_F(ConnectionLimitTest, AKeptAliveClientPollingEveryCycleIsLeftAlone) {
    TestBrowser client(server.port());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(client.poll(), "");
        std::this_thread::sleep_for(600ms);
    }
    EXPECT_EQ(server.stats().shutDown, 0u);
    EXPECT_EQ(server.stats().connections, 1u);
}

} // namespace
} // namespace helpdesk::test
