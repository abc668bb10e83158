#include "HelpDeskAnswer.h"

#include "DutyWatch.h"
#include "common/BaseAddress.h"

#include <string>
#include <string_view>

namespace watch {

namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// Scheme, host and port of an absolute address, in lower case, with the scheme's own port
// where none is named; "" for an address without a scheme.
std::string siteOf(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        return {};
    }
    const std::string scheme = lowerAscii(url.substr(0, schemeEnd));
    std::string_view authority = url.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // A user name before the host is not the host: "http://desk@elsewhere/" is elsewhere.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    // The port follows the host's last colon, except inside an IPv6 address's brackets.
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    std::string_view host = authority;
    std::string_view port;
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (port.empty()) {
        port = scheme == "https" ? "443" : "80";
    }
    return scheme + "://" + lowerAscii(host) + ":" + std::string(port);
}

} // namespace

bool fromHelpDesk(const toolkit::TransferOutcome& outcome) {
    if (outcome.failed()) {
        return false;
    }
    const std::string site = siteOf(outcome.url);
    return !site.empty() && site == siteOf(common::baseAddress());
}

std::size_t alertLength(const toolkit::TransferOutcome& outcome, std::size_t bodyLength) {
    const bool answered = outcome.status >= 200 && outcome.status <= 299;
    return answered && fromHelpDesk(outcome) && !signedOutAnswer(outcome) ? bodyLength : 0;
}

} // namespace watch
