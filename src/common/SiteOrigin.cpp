/*
 * Reduces an address to scheme, host and port, so that two addresses can be compared as plain
 * strings. originOf cuts the text from left to right and gives an empty result as soon as a part
 * does not fit. isHelpDeskSite puts both addresses through it, so case, path and a written-out
 * default port make no difference.
 */
#include "SiteOrigin.h"

#include "BaseAddress.h"

#include <algorithm>
#include <cctype>

namespace common {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::string originOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") {
        return {};
    }
    std::string_view rest = url.substr(colon + 1);
    // Browsers take a backslash for a slash in these schemes, so "http:\\evil\" is evil's.
    std::size_t slashes = 0;
    while (slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\')) {
        ++slashes;
    }
    if (slashes != 2) {
        return {};
    }
    rest.remove_prefix(slashes);
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portColon = authority.rfind(':');
    // A colon inside the brackets belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080"
    // has 8080.
    if (portColon != std::string_view::npos &&
        (bracket == std::string_view::npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (host.empty() ||
        !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return {};
    }
    // Leading zeros go before the comparison, so "0080" counts as 80; a lone "0" stays.
    while (port.size() > 1 && port.front() == '0') {
        port.remove_prefix(1);
    }
    const std::string_view defaultPort = scheme == "http" ? "80" : "443";
    std::string origin = scheme + "://" + lower(host);
    if (!port.empty() && port != defaultPort) {
        origin += ':';
        origin += port;
    }
    return origin;
}

bool isHelpDeskSite(std::string_view url) {
    const std::string own = originOf(baseAddress());
    // Without the first test, a base address with no origin would match every address that has
    // none either.
    return !own.empty() && originOf(url) == own;
}

} // namespace common
