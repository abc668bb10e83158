#pragma once

#include <istream>
#include <ostream>

namespace helpdesk {

struct CommandLine;

// "add-agent NAME": adds an agent, or gives an existing one a new password, with the password
// read from standard input. Returns the exit status.
int addAgent(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace helpdesk
