#pragma once

#include "AgentStore.h"
#include "ChatStore.h"
#include "Clock.h"
#include "CsrfGuard.h"
#include "Database.h"
#include "LoginThrottle.h"
#include "SessionStore.h"

#include <filesystem>

namespace helpdesk {

// The help desk's state behind its web pages: the data folder's database and the stores on it,
// the form token guard and the login throttle.
class HelpDesk {
public:
    // Creates the data folder (readable by its owner only) and the database on first use.
    explicit HelpDesk(const std::filesystem::path& dataDir, Clock clock = systemNow);

    static std::filesystem::path databaseFile(const std::filesystem::path& dataDir);

    AgentStore& agents() { return m_agents; }
    SessionStore& sessions() { return m_sessions; }
    ChatStore& chat() { return m_chat; }
    const CsrfGuard& csrf() const { return m_csrf; }
    LoginThrottle& throttle() { return m_throttle; }
    std::int64_t now() const { return m_clock(); }

private:
    Clock m_clock;
    Database m_db;
    AgentStore m_agents;
    SessionStore m_sessions;
    ChatStore m_chat;
    CsrfGuard m_csrf;
    LoginThrottle m_throttle;
};

} // namespace helpdesk
