#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Request;
}

namespace helpdesk {

class HelpDesk;

struct AgentSession {
    std::int64_t agentId = 0;
    std::string agentName;
    std::string token;
};

// The agent whose live session the request's cookie names.
std::optional<AgentSession> currentAgent(HelpDesk& desk, const httplib::Request& request);

} // namespace helpdesk
