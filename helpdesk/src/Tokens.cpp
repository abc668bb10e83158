/*
 * Makes the random tokens and passwords and the digests under which tokens are stored. A token
 * goes to the client as text, and only its digest is needed to look it up again.
 */
#include "Tokens.h"

#include "Sodium.h"

#include <algorithm>
#include <array>
#include <sodium.h>

namespace helpdesk {

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
// libsodium's length includes the terminating null, which is taken off here: 256 bits at 6 bits a
// character need 43 characters.
constexpr std::size_t kTokenLength = sodium_base64_ENCODED_LEN(kTokenBytes, kVariant) - 1;
constexpr std::string_view kPasswordAlphabet =
    "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

} // namespace

std::string randomToken() {
    requireSodium();
    std::array<unsigned char, kTokenBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    // The encoder writes a terminating null, so it gets one byte more, which the resize drops
    // again.
    std::string encoded(kTokenLength + 1, '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), bytes.data(), bytes.size(), kVariant);
    encoded.resize(kTokenLength);
    sodium_memzero(bytes.data(), bytes.size());
    return encoded;
}

bool isWellFormedToken(std::string_view token) {
    return token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

std::string tokenDigest(std::string_view token) {
    requireSodium();
    std::string digest(crypto_generichash_BYTES, '\0');
    // No key is used, so equal tokens give equal digests and a digest can serve as a lookup key.
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(),
                       reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                       0);
    return digest;
}

std::string randomPassword(std::size_t length) {
    requireSodium();
    std::string password;
    password.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // A random byte modulo the 56 characters would favour the first 32, as 256 = 4 * 56 + 32;
        // randombytes_uniform() has no such bias.
        password += kPasswordAlphabet[randombytes_uniform(
            static_cast<std::uint32_t>(kPasswordAlphabet.size()))];
    }
    return password;
}

} // namespace helpdesk
