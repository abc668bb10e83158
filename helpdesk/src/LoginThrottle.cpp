/*
 * Remembers in memory, per login name, when its latest failures happened, and derives from those
 * times how long the name must wait. recordFailure adds to the table, recordSuccess wipes the
 * name's entry, and one mutex guards it all.
 */
#include "LoginThrottle.h"

namespace helpdesk {

namespace {

// Names are forgotten in bulk once this many are tracked, so that a stream of made-up names
// cannot grow the table without bound.
constexpr std::size_t kTrackedNamesBeforeCleanup = 1024;

} // namespace

LoginThrottle::LoginThrottle(Clock clock) : m_clock(std::move(clock)) {}

std::int64_t LoginThrottle::secondsUntilAllowed(const std::string& name) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    const auto found = m_failures.find(name);
    if (found == m_failures.end() || found->second.size() < kMaxFailures) {
        return 0;
    }
    // Failures at 100, 110, 120, 130 and 140, asked about at 150, give 100 + 60 - 150 = 10
    // seconds.
    const auto wait = found->second.front() + kWindowSeconds - now;
    return wait > 0 ? wait : 0;
}

void LoginThrottle::recordFailure(const std::string& name) {
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    if (m_failures.size() >= kTrackedNamesBeforeCleanup) {
        forgetStale(now);
    }
    auto& failures = m_failures[name];
    failures.push_back(now);
    // Dropping the oldest keeps five at most, so front() is the one whose expiry lifts the
    // refusal.
    while (failures.size() > kMaxFailures) {
        failures.pop_front();
    }
}

void LoginThrottle::recordSuccess(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_failures.erase(name);
}

// The caller must hold m_mutex. back() is the newest failure and exists, since recordFailure fills
// each entry it creates under the same lock.
void LoginThrottle::forgetStale(std::int64_t now) {
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->second.back() + kWindowSeconds <= now) {
            it = m_failures.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace helpdesk
