#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace helpdesk {

struct RequestTotals {
    std::uint64_t requests = 0;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesSent = 0;
};

// The request target as it is logged: the path, and of the query only the names, so that no
// value sent in an address reaches the log. Bytes outside printable ASCII are percent-encoded,
// which keeps one request on one line.
std::string loggedTarget(std::string_view target);

// What the response took on the wire: status line, headers and body.
std::size_t responseWireSize(const httplib::Request& request, const httplib::Response& response);
// What the request took on the wire, rebuilt from the parsed request; header spacing and the
// body of a refused request may make it differ from the bytes received by a few.
std::size_t requestWireSize(const httplib::Request& request);

// One line per request on the log stream (standard error for the server):
//   METHOD TARGET STATUS BODY_BYTES sent=WIRE_BYTES conn=CONNECTION
// for example "GET /Lumrek/l.asp?jsuserid= 200 0 sent=161 conn=3". Thread-safe.
class RequestLog {
public:
    // No log lines are written when out is null; the totals are kept all the same.
    explicit RequestLog(std::ostream* out);

    void record(const httplib::Request& request, const httplib::Response& response,
                std::uint64_t connection);
    RequestTotals totals() const;

private:
    std::ostream* m_out;
    std::mutex m_mutex;
    std::atomic<std::uint64_t> m_requests{0};
    std::atomic<std::uint64_t> m_bytesReceived{0};
    std::atomic<std::uint64_t> m_bytesSent{0};
};

} // namespace helpdesk
