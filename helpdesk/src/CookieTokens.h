#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace helpdesk {

// Whether the request came over HTTPS, so that the cookies of the answer are marked Secure.
bool overTls(const httplib::Request& request);

// The token in the named cookie of the request, when it has the shape of one of ours.
std::optional<std::string> cookieToken(const httplib::Request& request, std::string_view name);

// The request's token in the named cookie, or a fresh one that the response sets.
std::string cookieTokenOrNew(const httplib::Request& request, httplib::Response& response,
                             std::string_view name);

} // namespace helpdesk
