#pragma once

// The support log's first line of a run: the client's version, and the help desk it uses and
// where that address came from. The address is the checked one, which has no query and no user
// name or password; an address that does not parse is named by its fault alone, since its text
// may hold just such a secret.

#include "common/StartupModule.h"

#include <string>

namespace app {

std::string startLine(const common::StartupModule& startup);

} // namespace app
