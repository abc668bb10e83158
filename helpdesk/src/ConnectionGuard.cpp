#include "ConnectionGuard.h"

#include <algorithm>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <vector>

namespace helpdesk {

namespace {

// Often enough that a limit is kept to within a tenth of a second (a client that floods its
// headers gets a few megabytes in by then), seldom enough that the look at the process's
// descriptors costs nothing.
constexpr auto kSweepInterval = std::chrono::milliseconds(100);

// The bytes the system has received on a connection so far.
std::uint64_t bytesReceived(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) {
        return 0;
    }
    return info.tcpi_bytes_received;
}

} // namespace

ConnectionGuard::ConnectionGuard(ConnectionTracker& tracker, ConnectionLimits limits)
    : m_tracker(tracker), m_limits(limits) {}

ConnectionGuard::~ConnectionGuard() {
    stop();
}

void ConnectionGuard::start(int port) {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this, port] {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, kSweepInterval, [this] { return m_stopping; })) {
            lock.unlock();
            sweep(port);
            lock.lock();
        }
    });
}

void ConnectionGuard::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::uint64_t ConnectionGuard::shutDown() const {
    std::lock_guard lock(m_mutex);
    return m_shutDown;
}

void ConnectionGuard::sweep(int port) {
    const auto now = Clock::now();
    const auto sockets = ConnectionTracker::sockets(port);
    const auto busy = m_tracker.busySince();
    const auto finished = m_tracker.lastFinished();
    m_tracker.forgetAllBut(sockets);

    std::map<std::pair<int, ConnectionTracker::Peer>, Seen> seen;
    std::vector<ConnectionTracker::Socket> over;
    std::vector<std::pair<Clock::time_point, ConnectionTracker::Socket>> idle;
    for (const auto& socket : sockets) {
        const auto key = std::make_pair(socket.fd, socket.peer);
        const auto known = m_seen.find(key);
        Seen& connection = seen[key] = known == m_seen.end() ? Seen{now, 0, {}} : known->second;
        const std::uint64_t received = bytesReceived(socket.fd);

        const auto inside = busy.find(socket.peer);
        if (inside != busy.end()) {
            // What it sends from here on belongs to this request, or to the next one's head.
            connection.headStart = received;
            if (now - inside->second > m_limits.insideRequest) {
                over.push_back(socket);
            }
            continue;
        }
        auto since = connection.first;
        const auto last = finished.find(socket.peer);
        if (last != finished.end()) {
            if (last->second != connection.lastFinished) {
                // A request ended since the last look, too quickly to be seen inside it.
                connection.lastFinished = last->second;
                connection.headStart = received;
            }
            since = std::max(since, last->second);
        }
        if (now - since > m_limits.outsideRequest ||
            received - connection.headStart > m_limits.requestHeadBytes) {
            over.push_back(socket);
        } else {
            idle.emplace_back(connection.first, socket);
        }
    }
    m_seen = std::move(seen);
    // Beyond the connection limit, the connections between requests go, the longest held
    // first: a client that holds many open loses those, and a newcomer is served.
    const std::size_t kept = sockets.size() - over.size();
    if (kept > m_limits.maxConnections) {
        std::sort(idle.begin(), idle.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::size_t extra = std::min(kept - m_limits.maxConnections, idle.size());
        for (std::size_t i = 0; i < extra; ++i) {
            over.push_back(idle[i].second);
        }
    }
    {
        // Counted first, so that whoever sees a connection closed sees it counted too.
        std::lock_guard lock(m_mutex);
        m_shutDown += over.size();
    }
    for (const auto& socket : over) {
        ::shutdown(socket.fd, SHUT_RDWR);
    }
}

} // namespace helpdesk
