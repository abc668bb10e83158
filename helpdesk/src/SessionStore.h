#pragma once

#include "Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace helpdesk {

class Database;

struct SessionAgent {
    std::int64_t agentId = 0;
    std::string agentName;
};

// Agents' login sessions, kept under the digest of their cookie token. A session ends after a day
// without a request; the client's poll counts as one, so a running client keeps its agent in.
class SessionStore {
public:
    static constexpr std::int64_t kIdleLimitSeconds = 24 * 60 * 60;

    SessionStore(Database& db, Clock clock);

    void create(std::string_view token, std::int64_t agentId);
    // The agent of a live session, which counts as activity.
    std::optional<SessionAgent> find(std::string_view token);
    void remove(std::string_view token);

private:
    Database& m_db;
    Clock m_clock;
};

} // namespace helpdesk
