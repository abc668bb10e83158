/*
 * Finds a well-formed token in a request's cookies, or makes one and sets it on the response. A
 * request that already carries one gets no Set-Cookie.
 */
#include "CookieTokens.h"

#include "Cookies.h"
#include "Tokens.h"

#include <httplib.h>

namespace helpdesk {

bool overTls(const httplib::Request& request) {
    return request.ssl != nullptr;
}

std::optional<std::string> cookieToken(const httplib::Request& request, std::string_view name) {
    const auto count = request.get_header_value_count("Cookie");
    // A request can have several Cookie headers; a malformed value in one does not stop the search
    // in the next.
    for (std::size_t i = 0; i < count; ++i) {
        auto value = cookieValue(request.get_header_value("Cookie", i), name);
        if (value && isWellFormedToken(*value)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string cookieTokenOrNew(const httplib::Request& request, httplib::Response& response,
                             std::string_view name) {
    if (auto token = cookieToken(request, name)) {
        return *token;
    }
    auto token = randomToken();
    response.set_header("Set-Cookie", setCookie(name, token, overTls(request)));
    return token;
}

} // namespace helpdesk
