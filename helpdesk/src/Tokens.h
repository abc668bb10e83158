#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helpdesk {

// A fresh secret of 32 random bytes in URL-safe base64 without padding (43 characters): the
// value of the session, login and visitor cookies.
std::string randomToken();

// True when the text has the shape randomToken() produces; anything else in a cookie is ignored.
bool isWellFormedToken(std::string_view token);

// The 32-byte BLAKE2b digest under which a token is stored, so that a copy of the database does
// not hand out live sessions.
std::string tokenDigest(std::string_view token);

// A random password of letters and digits, without the ones that are easily confused.
std::string randomPassword(std::size_t length);

} // namespace helpdesk
