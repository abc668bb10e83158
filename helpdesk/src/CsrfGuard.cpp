/*
 * Makes a form token as the HMAC-SHA-256 of a purpose label and a cookie, and checks a presented
 * one by making it again. Nothing is kept but the key, so a token stays valid as long as the key
 * and the cookie do.
 */
#include "CsrfGuard.h"

#include "Sodium.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace helpdesk {

namespace {

constexpr int kVariant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;

// No label is the beginning of another, so label and cookie run together cannot read the same for
// two purposes.
std::string_view purposeLabel(CsrfGuard::Purpose purpose) {
    switch (purpose) {
    case CsrfGuard::Purpose::Login:
        return "login:";
    case CsrfGuard::Purpose::Session:
        return "session:";
    case CsrfGuard::Purpose::Visitor:
        return "visitor:";
    }
    return "";
}

} // namespace

CsrfGuard::CsrfGuard(std::string key) : m_key(std::move(key)) {
    // crypto_auth_hmacsha256_init() takes a key of any length, so a short one would go unnoticed
    // without this check.
    if (m_key.size() != crypto_auth_hmacsha256_KEYBYTES) {
        throw std::invalid_argument("the form token key has the wrong size");
    }
}

std::string CsrfGuard::tokenFor(Purpose purpose, std::string_view cookie) const {
    requireSodium();
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(m_key.data()),
                                m_key.size());
    const auto label = purposeLabel(purpose);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(label.data()),
                                  label.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(cookie.data()),
                                  cookie.size());
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac{};
    crypto_auth_hmacsha256_final(&state, mac.data());
    // The encoded length includes a closing zero byte: 32 bytes of MAC need 43 characters plus
    // that zero, 44 in all. The resize below cuts it off.
    std::string encoded(sodium_base64_ENCODED_LEN(mac.size(), kVariant), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), mac.data(), mac.size(), kVariant);
    encoded.resize(encoded.size() - 1);
    return encoded;
}

bool CsrfGuard::verify(Purpose purpose, std::string_view cookie, std::string_view presented) const {
    const auto expected = tokenFor(purpose, cookie);
    // Sizes are compared first because sodium_memcmp() reads expected.size() bytes from both
    // sides; it takes the same time wherever they differ.
    return presented.size() == expected.size() &&
           sodium_memcmp(presented.data(), expected.data(), expected.size()) == 0;
}

} // namespace helpdesk
