/*
 * Turns the text of an address setting into the normal form that page addresses are built on, or
 * into the fault that rules it out. parseAddress trims the text, checks it as a whole, then splits
 * off the scheme, the host with its port, and the folder. checkAuthority judges the middle part
 * and normalFolder rebuilds the last. The first check that fails decides the fault, so their order
 * matters. The work is on text alone: no name is looked up and no server is contacted.
 */
#include "ServerAddress.h"

#include <algorithm>
#include <cctype>

namespace common {

namespace {

constexpr long kMaxPort = 65535;
constexpr std::string_view kSchemeMark = "://";

// The unsigned parameter matters: as a negative char, a byte above 0x7F would compare as less than
// a space.
bool isControlOrSpace(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

// Strips only spaces and tabs; a line break at either end stays and is reported as Spaces by
// parseAddress.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isHostNameCharacter(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Character(unsigned char c) {
    return std::isxdigit(c) || c == ':' || c == '.';
}

// The port's digits; a port is a whole number from 1 to 65535.
bool portIsValid(std::string_view digits) {
    // Five digits at most keep the value at 99999 or below, so the sum cannot overflow before the
    // range check.
    if (digits.empty() || digits.size() > 5) {
        return false;
    }
    long value = 0;
    for (unsigned char c : digits) {
        if (!std::isdigit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= kMaxPort;
}

// Checks "host[:port]" and gives it back unchanged when it holds.
AddressFault checkAuthority(std::string_view authority) {
    // Looked for before any split at a colon, so "user:pw@host" is reported as UserInfo and not as
    // a bad port.
    if (authority.find('@') != std::string_view::npos) {
        return AddressFault::UserInfo;
    }
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // An IPv6 address has colons of its own, so the port is sought only after the bracket:
    // "[::1]:8080" gives host "::1" and port "8080".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return AddressFault::BadHost;
        }
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return AddressFault::BadHost;
            }
            hasPort = true;
            port = rest.substr(1);
        }
        if (host.empty()) {
            return AddressFault::EmptyHost;
        }
        if (!std::all_of(host.begin(), host.end(),
                         [](unsigned char c) { return isIpv6Character(c); })) {
            return AddressFault::BadHost;
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "fe80::1"
        // leaves ":1" as the port.
        const std::size_t colon = authority.find(':');
        if (colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            hasPort = true;
            port = authority.substr(colon + 1);
        }
        if (host.empty()) {
            return AddressFault::EmptyHost;
        }
        if (!std::all_of(host.begin(), host.end(),
                         [](unsigned char c) { return isHostNameCharacter(c); })) {
            return AddressFault::BadHost;
        }
    }
    // hasPort tells "host" from "host:"; the second has an empty port and is refused.
    if (hasPort && !portIsValid(port)) {
        return AddressFault::BadPort;
    }
    return AddressFault::None;
}

// The folder with exactly one trailing slash; "" for a folder that cannot be one.
std::string normalFolder(std::string_view folder) {
    for (unsigned char c : folder) {
        // The client adds page names and the poll's query after the folder, so a query or a
        // fragment of its own would swallow them.
        if (c == '?' || c == '#' || c > 0x7E) {
            return {};
        }
    }
    // "/desk//" becomes "/desk/", and "/" shrinks to nothing and comes back as "/". A usable
    // folder is therefore not empty, which leaves "" free to signal a fault.
    while (!folder.empty() && folder.back() == '/') {
        folder.remove_suffix(1);
    }
    return std::string(folder) + "/";
}

ParsedAddress fault(AddressFault what) {
    return ParsedAddress{{}, what};
}

} // namespace

ParsedAddress parseAddress(std::string_view text) {
    text = trimmed(text);
    if (text.size() > kMaxAddressLength) {
        return fault(AddressFault::TooLong);
    }
    if (std::any_of(text.begin(), text.end(),
                    [](unsigned char c) { return isControlOrSpace(c); })) {
        return fault(AddressFault::Spaces);
    }

    std::string scheme = "http";
    std::string_view rest = text;
    const std::size_t mark = text.find(kSchemeMark);
    if (mark != std::string_view::npos) {
        scheme = lowered(text.substr(0, mark));
        if (scheme != "http" && scheme != "https") {
            return fault(AddressFault::UnknownScheme);
        }
        rest = text.substr(mark + kSchemeMark.size());
    }

    // Without a slash, substr takes all of the rest as the authority and the default folder stays.
    // With one, the text names its own folder, so "host/" gives "/".
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    const AddressFault authorityFault = checkAuthority(authority);
    if (authorityFault != AddressFault::None) {
        return fault(authorityFault);
    }
    std::string folder = kDefaultFolder;
    if (slash != std::string_view::npos) {
        folder = normalFolder(rest.substr(slash));
        if (folder.empty()) {
            return fault(AddressFault::BadFolder);
        }
    }
    return ParsedAddress{scheme + "://" + std::string(authority) + folder, AddressFault::None};
}

} // namespace common
