#pragma once

#include "Clock.h"

#include <cstdint>
#include <optional>
#include <string>

namespace helpdesk {

class Database;

struct Agent {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
};

class AgentStore {
public:
    enum class Change { Added, Updated };

    AgentStore(Database& db, Clock clock);

    std::optional<Agent> findByName(const std::string& name);
    std::int64_t count();
    // Adds the agent, or gives an existing one a new password and ends its sessions.
    Change setPassword(const std::string& name, const std::string& passwordHash);

private:
    Database& m_db;
    Clock m_clock;
};

} // namespace helpdesk
