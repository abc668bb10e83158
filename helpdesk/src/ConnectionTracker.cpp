/*
 * Wraps the task cpp-httplib queues for each connection, so that the worker running it carries the
 * connection's number in a thread-local. requestStarted() and requestFinished() look that number
 * up to keep m_busy, and a finished request leaves its end time in m_finished under its peer. The
 * open sockets come from the process's descriptors instead, and the peer string is what joins the
 * two views, so both sides must build it with peerOf(). m_mutex guards both maps.
 */
#include "ConnectionTracker.h"

#include <arpa/inet.h>
#include <filesystem>
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>

namespace helpdesk {

namespace {

thread_local std::uint64_t t_connection = 0;

// Other address families, such as Unix sockets, give -1, which matches no real port.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return -1;
}

// The address in the numeric form cpp-httplib gives a request's remote_addr.
std::string addressOf(const sockaddr_storage& address, socklen_t size) {
    // NI_NUMERICHOST keeps getnameinfo() from asking a name server, which could block the caller.
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, nullptr,
                    0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return host;
}

} // namespace

class TrackingQueue : public httplib::TaskQueue {
public:
    TrackingQueue(ConnectionTracker& tracker, std::size_t threads)
        : m_tracker(tracker), m_pool(threads) {}

    void enqueue(std::function<void()> task) override {
        // Numbered before the task waits in the pool, so accepted() also counts connections that
        // no worker has taken up yet.
        const auto connection = m_tracker.connectionOpened();
        m_pool.enqueue([this, connection, task = std::move(task)] {
            t_connection = connection;
            task();
            // Drops the busy entry if a request began and requestFinished() was not called for it;
            // otherwise the peer would go on looking busy after its connection ended.
            m_tracker.connectionClosed(connection);
            t_connection = 0;
        });
    }

    void shutdown() override { m_pool.shutdown(); }

private:
    ConnectionTracker& m_tracker;
    httplib::ThreadPool m_pool;
};

httplib::TaskQueue* ConnectionTracker::makeTaskQueue(std::size_t threads) {
    return new TrackingQueue(*this, threads);
}

ConnectionTracker::Peer ConnectionTracker::peerOf(const std::string& address, int port) {
    return address + " " + std::to_string(port);
}

std::uint64_t ConnectionTracker::currentConnection() {
    return t_connection;
}

// Must run on the worker that serves the connection, as must requestFinished(): the entry's key is
// the thread's own connection number.
void ConnectionTracker::requestStarted(const httplib::Request& request) {
    std::lock_guard lock(m_mutex);
    m_busy[t_connection] = {peerOf(request.remote_addr, request.remote_port),
                            std::chrono::steady_clock::now()};
}

void ConnectionTracker::requestFinished() {
    std::lock_guard lock(m_mutex);
    const auto busy = m_busy.find(t_connection);
    // Without a matching requestStarted() there is no entry, and no end time is recorded. The time
    // is stored before the erase because the peer's name lives in the entry.
    if (busy != m_busy.end()) {
        m_finished[busy->second.peer] = std::chrono::steady_clock::now();
        m_busy.erase(busy);
    }
}

std::unordered_map<ConnectionTracker::Peer, ConnectionTracker::Time>
ConnectionTracker::busySince() const {
    std::lock_guard lock(m_mutex);
    std::unordered_map<Peer, Time> since;
    for (const auto& [connection, busy] : m_busy) {
        since[busy.peer] = busy.since;
    }
    return since;
}

std::unordered_map<ConnectionTracker::Peer, ConnectionTracker::Time>
ConnectionTracker::lastFinished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

// m_finished gains an entry for each new peer and loses them only here, so it would keep growing
// if this were not called from time to time. The set of peers is built before locking, to keep the
// workers' wait short.
void ConnectionTracker::forgetAllBut(const std::vector<Socket>& open) {
    std::set<Peer> peers;
    for (const Socket& socket : open) {
        peers.insert(socket.peer);
    }
    std::lock_guard lock(m_mutex);
    std::erase_if(m_finished, [&](const auto& entry) { return !peers.contains(entry.first); });
}

std::uint64_t ConnectionTracker::connectionOpened() {
    return ++m_accepted;
}

void ConnectionTracker::connectionClosed(std::uint64_t connection) {
    std::lock_guard lock(m_mutex);
    m_busy.erase(connection);
}

// The sockets are found among the process's descriptors: a socket whose local port is the
// server's and that has a peer is a connection the server accepted. shutdown() leaves the
// descriptor to its worker, which closes it as usual.
void ConnectionTracker::closeIdle(int port) {
    // Copies the busy peers and releases the mutex before the descriptors are walked, so requests
    // can start and finish meanwhile.
    const auto busy = busySince();
    for (const Socket& socket : sockets(port)) {
        if (!busy.contains(socket.peer)) {
            ::shutdown(socket.fd, SHUT_RDWR);
        }
    }
}

std::vector<ConnectionTracker::Socket> ConnectionTracker::sockets(int port) {
    std::vector<Socket> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range, and so an empty
    // result, rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        struct stat info {};
        // Skips files and pipes, the descriptor of this directory walk itself, and any descriptor
        // closed since it was listed.
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // The listening socket has the same local port but no peer, so getpeername() fails on it
        // and leaves it out.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            portOf(local) != port ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        found.push_back({fd, peerOf(addressOf(peer, peerSize), portOf(peer))});
    }
    return found;
}

} // namespace helpdesk
