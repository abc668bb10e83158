#pragma once

#include <string>
#include <string_view>

namespace helpdesk {

// Form tokens derived from a secret key and the cookie the form belongs to, so that no token has
// to be stored: a form posted from another site lacks the token, and a token copied from one
// visitor's page is worthless with another visitor's cookie.
class CsrfGuard {
public:
    // What a token is bound to; the purpose keeps a token of one kind of form from passing for
    // another kind.
    enum class Purpose { Login, Session, Visitor };

    explicit CsrfGuard(std::string key);

    std::string tokenFor(Purpose purpose, std::string_view cookie) const;
    bool verify(Purpose purpose, std::string_view cookie, std::string_view presented) const;

private:
    std::string m_key;
};

} // namespace helpdesk
