#pragma once

#include "Clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace helpdesk {

// Slows down password guessing: once a name has failed kMaxFailures times within the window, its
// logins are refused, without a look at the password, until the oldest of those failures leaves
// the window. Refused attempts are not counted, so a guesser cannot lock the agent out for longer
// than one window. Thread-safe.
class LoginThrottle {
public:
    static constexpr std::size_t kMaxFailures = 5;
    static constexpr std::int64_t kWindowSeconds = 60;

    explicit LoginThrottle(Clock clock);

    // Seconds until the name may try again; 0 when it may try now.
    std::int64_t secondsUntilAllowed(const std::string& name);
    void recordFailure(const std::string& name);
    void recordSuccess(const std::string& name);

private:
    void forgetStale(std::int64_t now);

    Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<std::int64_t>> m_failures;
};

} // namespace helpdesk
