#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace helpdesk {

// The value of the named cookie in a Cookie request header, if it is there.
std::optional<std::string> cookieValue(std::string_view header, std::string_view name);

// A Set-Cookie value for one of the help desk's cookies: host-only (no Domain), limited to the
// application folder, out of reach of scripts, and not sent along with cross-site posts. It lasts
// as long as the browser runs; the server decides when a session ends. A cookie set over HTTPS
// is marked Secure, so that the browser never sends it over plain HTTP.
std::string setCookie(std::string_view name, std::string_view value, bool secure);

// A Set-Cookie value that makes the browser drop the cookie.
std::string clearCookie(std::string_view name, bool secure);

} // namespace helpdesk
