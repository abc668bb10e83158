#pragma once

namespace helpdesk {

// Initialises libsodium once per process; every function here that draws random bytes or hashes
// calls it first, so no caller has to remember to.
void requireSodium();

} // namespace helpdesk
