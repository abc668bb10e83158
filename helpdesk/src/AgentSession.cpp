/*
 * Resolves a request's session cookie to its agent, or to nothing if the cookie or its session is
 * missing; callers derive their CSRF tokens from the token returned along with it.
 */
#include "AgentSession.h"

#include "CookieTokens.h"
#include "HelpDesk.h"
#include "Paths.h"

namespace helpdesk {

std::optional<AgentSession> currentAgent(HelpDesk& desk, const httplib::Request& request) {
    auto token = cookieToken(request, kSessionCookie);
    if (!token) {
        return std::nullopt;
    }
    auto agent = desk.sessions().find(*token);
    if (!agent) {
        return std::nullopt;
    }
    return AgentSession{agent->agentId, std::move(agent->agentName), std::move(*token)};
}

} // namespace helpdesk
