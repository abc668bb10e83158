#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace helpdesk {

// Reads one line from standard input as a password. On a terminal the prompt goes to the given
// stream and the typed characters are not echoed; from a pipe the line is read as it comes.
// Empty when the input ends first.
std::optional<std::string> readPassword(std::istream& in, std::ostream& prompt,
                                        const std::string& text);

// True when standard input is a terminal.
bool inputIsTerminal();

} // namespace helpdesk
