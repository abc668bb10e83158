/*
 * The function-local static makes concurrent first callers wait for one sodium_init(), and a
 * failure throws on every call.
 */
#include "Sodium.h"

#include <sodium.h>
#include <stdexcept>

namespace helpdesk {

void requireSodium() {
    static const bool initialised = sodium_init() >= 0;
    if (!initialised) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

} // namespace helpdesk
