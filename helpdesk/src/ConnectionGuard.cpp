#include "ConnectionGuard.h"

#include <algorithm>
#include <sys/socket.h>
#include <vector>

namespace helpdesk {

namespace {

// Often enough that a limit is kept to within a fraction of a second, seldom enough that the
// look at the process's descriptors costs nothing.
constexpr auto kSweepInterval = std::chrono::milliseconds(250);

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

    std::map<std::pair<int, int>, Clock::time_point> seen;
    for (const auto& socket : sockets) {
        const auto key = std::make_pair(socket.fd, socket.peerPort);
        const auto known = m_firstSeen.find(key);
        seen[key] = known == m_firstSeen.end() ? now : known->second;
    }
    m_firstSeen = seen;

    std::vector<ConnectionTracker::Socket> over;
    std::vector<std::pair<Clock::time_point, ConnectionTracker::Socket>> idle;
    for (const auto& socket : sockets) {
        const auto inside = busy.find(socket.peerPort);
        if (inside != busy.end()) {
            if (now - inside->second > m_limits.insideRequest) {
                over.push_back(socket);
            }
            continue;
        }
        auto since = seen[{socket.fd, socket.peerPort}];
        const auto last = finished.find(socket.peerPort);
        if (last != finished.end()) {
            since = std::max(since, last->second);
        }
        if (now - since > m_limits.outsideRequest) {
            over.push_back(socket);
        } else {
            idle.emplace_back(seen[{socket.fd, socket.peerPort}], socket);
        }
    }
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
