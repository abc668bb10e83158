/*
 * Picks one value out of a Cookie header and builds the Set-Cookie values that set or drop a
 * cookie. Both of those share attributes(), because a browser drops a cookie only when name,
 * domain and path match those it was set with.
 */
#include "Cookies.h"

#include "Paths.h"

namespace helpdesk {

namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string attributes(bool secure) {
    return std::string("; Path=") + std::string(kBasePath) + "; HttpOnly; SameSite=Lax" +
           (secure ? "; Secure" : "");
}

} // namespace

std::optional<std::string> cookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        // Without a semicolon end is npos, and substr() then takes the whole rest as the last
        // pair.
        const auto end = header.find(';');
        const auto pair = trim(header.substr(0, end));
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && trim(pair.substr(0, equals)) == name) {
            auto value = trim(pair.substr(equals + 1));
            // The size test keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
        if (end == std::string_view::npos) {
            break;
        }
        header.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string setCookie(std::string_view name, std::string_view value, bool secure) {
    return std::string(name) + "=" + std::string(value) + attributes(secure);
}

std::string clearCookie(std::string_view name, bool secure) {
    return std::string(name) + "=" + attributes(secure) + "; Max-Age=0";
}

} // namespace helpdesk
