#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace httplib {
class TaskQueue;
struct Request;
} // namespace httplib

namespace helpdesk {

// Counts the TCP connections the server accepts and knows which of them are inside a request.
//
// cpp-httplib hands each accepted connection to its task queue and keeps it on one worker thread
// for all of its keep-alive requests; our queue wraps those tasks. Its stop() closes only the
// listening socket, and a worker waits out the whole keep-alive timeout on an idle connection
// before it notices, so a clean stop would take that long. closeIdle() ends those waits.
class ConnectionTracker {
public:
    // The server owns and deletes the queue; the tracker must outlive it.
    httplib::TaskQueue* makeTaskQueue(std::size_t threads);

    // The number of the connection the calling worker serves, counting from 1; 0 elsewhere.
    static std::uint64_t currentConnection();

    void requestStarted(const httplib::Request& request);
    void requestFinished();

    std::uint64_t accepted() const { return m_accepted.load(); }

    // Shuts down the server side of every connection on the port that is not inside a request,
    // which wakes its worker at once.
    void closeIdle(int port);

    // The other end of a connection, its address and port ("127.0.0.1 50412"): the port alone
    // is not enough, since clients on other addresses can use the same source port.
    using Peer = std::string;
    static Peer peerOf(const std::string& address, int port);

    // A connection the server accepted, as the system lists it.
    struct Socket {
        int fd = -1;
        Peer peer;
    };
    // The accepted connections on the port, from the process's descriptors.
    static std::vector<Socket> sockets(int port);

    using Time = std::chrono::steady_clock::time_point;
    // When each connection inside a request began it, by peer.
    std::unordered_map<Peer, Time> busySince() const;
    // When the last request of each connection ended, by peer.
    std::unordered_map<Peer, Time> lastFinished() const;
    // Forgets the end times of connections that are gone.
    void forgetAllBut(const std::vector<Socket>& open);

private:
    friend class TrackingQueue;

    struct Busy {
        Peer peer;
        Time since;
    };

    std::uint64_t connectionOpened();
    void connectionClosed(std::uint64_t connection);

    std::atomic<std::uint64_t> m_accepted{0};
    mutable std::mutex m_mutex;
    // Each connection inside a request, by connection number.
    std::unordered_map<std::uint64_t, Busy> m_busy;
    std::unordered_map<Peer, Time> m_finished;
};

} // namespace helpdesk
