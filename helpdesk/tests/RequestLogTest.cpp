/*
 * Checks what the server logs and counts for each request. Raw sockets are used where the exact
 * number of bytes matters, because an HTTP client would hide headers and compression; the browser
 * helper is enough for the layout of the log lines. The tests stop the server before they read its
 * log or its totals, so that the last request is included.
 */
#include "RequestLog.h"

#include "TestBrowser.h"
#include "TestServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

namespace helpdesk::test {
namespace {

// Sends one request over a fresh loopback connection and returns every byte of the answer.
std::string exchange(int port, const std::string& request) {
    // Closes the descriptor on both ways out of the function, the early return included.
    struct Socket {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ~Socket() { ::close(fd); }
    } socket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    for (std::size_t sent = 0; sent < request.size();) {
        // A single `send` may take only part of the request, so the loop goes on from `sent`. On
        // an error it stops sending but still reads whatever the server has answered.
        const auto n = ::send(socket.fd, request.data() + sent, request.size() - sent, 0);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    // Reads until the server closes the connection. The requests therefore carry `Connection:
    // close`; otherwise this would wait for the keep-alive time to run out.
    for (ssize_t n; (n = ::recv(socket.fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

TEST(RequestLogTest, LoggedTargetKeepsThePathAndOnlyTheNamesOfTheQuery) {
    // A value after `=` is dropped, and a name without one gains the `=`, so `?sent` becomes
    // `?sent=`. Control bytes and bytes above ASCII are written as percent codes, which keeps a
    // line break in the address from starting a new log line. A `%E5` that is already escaped
    // stays as it is.
    const struct {
        const char* target;
        const char* logged;
    } cases[] = {
        {"/Lumrek/l.asp?jsuserid=", "/Lumrek/l.asp?jsuserid="},
        {"/Lumrek/l.asp?jsuserid=agent7", "/Lumrek/l.asp?jsuserid="},
        {"/Lumrek/main.asp?visitor=12&token=abc", "/Lumrek/main.asp?visitor=&token="},
        {"/Lumrek/chat.asp?sent", "/Lumrek/chat.asp?sent="},
        {"/Lumrek/chat.asp", "/Lumrek/chat.asp"},
        {"/Lumrek/%E5%AE%A2.asp", "/Lumrek/%E5%AE%A2.asp"},
        {"/a\nb\x7F\xE5?k\r=v", "/a%0Ab%7F%E5?k%0D="},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(loggedTarget(row.target), row.logged);
    }
    // The target has 1001 characters and is logged as 203, so a long address cannot swell its
    // line.
    EXPECT_EQ(loggedTarget("/" + std::string(1000, 'a')).size(), 203u);
}

TEST(RequestLogTest, BytesSentAreTheBytesOnTheWire) {
    TempDir dir;
    TestServer server(dir.path());
    // The mix covers cases where the size of the page and the bytes on the wire can differ:
    // answers for clients that accept gzip or br, a HEAD answer without a body, an unknown page,
    // and a posted body of 9000 bytes.
    const std::string requests[] = {
        "GET /Lumrek/l.asp?jsuserid= HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        "GET /Lumrek/chat.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        "GET /Lumrek/chat.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip\r\n"
        "Connection: close\r\n\r\n",
        "GET /Lumrek/chat.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: br\r\n"
        "Connection: close\r\n\r\n",
        "GET /Lumrek/kfadmin.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        "GET /Lumrek/none.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        "HEAD /Lumrek/chat.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
        "POST /Lumrek/chat.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 9000\r\n\r\n" +
            std::string(9000, 'x'),
    };
    // Both totals are named from the server's side: what the test sends is what the server
    // receives.
    std::size_t received = 0;
    std::size_t sent = 0;
    for (const auto& request : requests) {
        received += request.size();
        sent += exchange(server.port(), request).size();
    }
    server.stop();
    const auto stats = server.stats();
    EXPECT_EQ(stats.requests.requests, std::size(requests));
    // `exchange` opens a new connection each time, so eight requests make eight connections.
    EXPECT_EQ(stats.connections, std::size(requests));
    EXPECT_EQ(stats.requests.bytesSent, sent) << server.log();
    EXPECT_EQ(stats.requests.bytesReceived, received);
}

TEST(RequestLogTest, OneLinePerRequestWithMethodTargetStatusAndBodyBytes) {
    TempDir dir;
    TestServer server(dir.path());
    TestBrowser browser(server.port());
    const auto page = browser.get("/Lumrek/chat.asp");
    const auto missing = browser.get("/Lumrek/missing.asp?q=1");
    ASSERT_TRUE(page && missing);
    server.stop();

    // The groups are 1 method, 2 target, 3 status, 4 body bytes, 5 bytes sent and 6 connection
    // number.
    const std::regex format(R"(^(\S+) (\S+) (\d{3}) (\d+) sent=(\d+) conn=(\d+)$)");
    std::vector<std::smatch> lines(2);
    std::istringstream log(server.log());
    // A `std::smatch` points into the string it matched, so each line keeps its own string for as
    // long as the matches are read. Reusing one string for both would leave `lines[0]` dangling.
    std::string first;
    std::string second;
    std::getline(log, first);
    std::getline(log, second);
    ASSERT_TRUE(std::regex_match(first, lines[0], format)) << first;
    ASSERT_TRUE(std::regex_match(second, lines[1], format)) << second;
    EXPECT_EQ(lines[0][1], "GET");
    EXPECT_EQ(lines[0][2], "/Lumrek/chat.asp");
    EXPECT_EQ(lines[0][3], "200");
    EXPECT_EQ(lines[0][4], std::to_string(page->body.size()));
    EXPECT_EQ(lines[1][2], "/Lumrek/missing.asp?q=");
    EXPECT_EQ(lines[1][3], "404");
    EXPECT_EQ(lines[1][4], std::to_string(missing->body.size()));
    EXPECT_EQ(lines[0][6], lines[1][6]) << "one keep-alive connection";
}

} // namespace
} // namespace helpdesk::test
