#pragma once

#include <string>
#include <string_view>

namespace helpdesk {

// Argon2id password hashes in libsodium's self-describing string form.
std::string hashPassword(std::string_view password);

bool verifyPassword(const std::string& hash, std::string_view password);

// Spends the same work as verifyPassword() against a hash nobody knows the password of, so that a
// login with an unknown name takes as long as one with a wrong password.
void verifyAgainstDecoy(std::string_view password);

} // namespace helpdesk
