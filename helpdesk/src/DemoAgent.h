#pragma once

#include <optional>
#include <string>

namespace helpdesk {

class HelpDesk;

inline constexpr const char* kDemoAgentName = "demo";

// On a help desk without agents, adds the agent "demo" with a random password and returns the
// password; it is never stored in the clear, so this is the only time it can be shown.
std::optional<std::string> createDemoAgentIfNone(HelpDesk& desk);

} // namespace helpdesk
