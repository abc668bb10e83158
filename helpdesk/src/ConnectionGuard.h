#pragma once

#include "ConnectionTracker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace helpdesk {

// How long a connection may take, how much it may send for a request's head and how many
// connections there may be, so that a slow or hostile client cannot tie the server up.
// cpp-httplib bounds each single wait for data (its read time-out) and each header line, but
// not the time a client takes to send a whole request a byte at a time, nor the number of
// header lines (a client that sends them without end makes it hold them all, a gigabyte in
// seconds), nor the number of connections: a worker serves one connection at a time, and a
// client that holds them all shuts everyone else out.
struct ConnectionLimits {
    // Outside a request: the keep-alive wait for the next request plus the time to send its
    // head (request line and headers); longer than the server's keep-alive time-out, which
    // ends an idle connection first.
    std::chrono::milliseconds outsideRequest{15'000};
    // Inside one: reading the body and answering. Every answer of the help desk is made at once.
    std::chrono::milliseconds insideRequest{15'000};
    // What a connection may send outside a request, for the head of its next one: the help
    // desk's requests carry a few cookies and a browser's usual headers, some kilobytes.
    std::uint64_t requestHeadBytes = 64 * 1024;
    // Connections beyond this many are shut down, those between requests that have been open
    // longest first; the client and the two browsers of an agent hold a few each.
    std::size_t maxConnections = 64;
};

// Looks at the server's connections a few times a second from a thread of its own and shuts
// down the server side of each one over a limit; its worker then finds the connection closed
// and is free again.
//
// Thread: start() and stop() from the thread that runs the server; the sweep on its own.
class ConnectionGuard {
public:
    ConnectionGuard(ConnectionTracker& tracker, ConnectionLimits limits);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    void start(int port);
    void stop();

    // Connections shut down so far for a limit.
    std::uint64_t shutDown() const;

private:
    using Clock = std::chrono::steady_clock;
    void sweep(int port);

    ConnectionTracker& m_tracker;
    ConnectionLimits m_limits;
    // What the sweep knows of a connection from one look to the next.
    struct Seen {
        Clock::time_point first;
        // Bytes received up to the end of its last request, or 0.
        std::uint64_t headStart = 0;
        Clock::time_point lastFinished;
    };
    // By descriptor and peer: a descriptor that is used again for another connection has
    // another peer.
    std::map<std::pair<int, ConnectionTracker::Peer>, Seen> m_seen;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::uint64_t m_shutDown = 0;
    std::thread m_thread;
};

} // namespace helpdesk
