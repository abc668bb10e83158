/*
 * Hashes and verifies passwords with libsodium. Every hash computation, including the decoy's,
 * first makes sure the library is ready and then holds one of two slots, so a third caller waits.
 */
#include "PasswordHasher.h"

#include "Sodium.h"
#include "Tokens.h"

#include <semaphore>
#include <sodium.h>
#include <stdexcept>

namespace helpdesk {

namespace {

// Each hash takes 64 MiB for a moment; a burst of logins must not take the machine's memory.
std::counting_semaphore<2> g_hashSlots{2};

class HashSlot {
public:
    // Blocks until a slot is free; the destructor gives it back even when hashing throws.
    HashSlot() { g_hashSlots.acquire(); }
    ~HashSlot() { g_hashSlots.release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

const std::string& decoyHash() {
    // Made once, on first use, from a random token that is not kept. It is complete before
    // verifyPassword takes its slot, so no thread waits for a second slot while holding one.
    static const std::string hash = hashPassword(randomToken());
    return hash;
}

} // namespace

std::string hashPassword(std::string_view password) {
    requireSodium();
    HashSlot slot;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
    requireSodium();
    HashSlot slot;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verifyAgainstDecoy(std::string_view password) {
    verifyPassword(decoyHash(), password);
}

} // namespace helpdesk
