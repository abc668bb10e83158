#pragma once

// The help desk's address as the settings file gives it, checked and put into the one form that
// every page and query address is built from: scheme "http" or "https" in lower case, the host,
// the port where one is named, and the folder with exactly one trailing slash.
//
// Accepted forms:
//   host                       http://host/Lumrek/, as a client built for that host used
//   host:port                  http://host:port/Lumrek/
//   host[:port]/folder/        http://host[:port]/folder/
//   http://host[:port]/folder/ and https://host[:port]/folder/; without a folder the folder
//                              is Lumrek, as for a bare host
// The host is a name, an IPv4 address or an IPv6 address in brackets.

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// What is wrong with an address that does not parse.
enum class AddressFault {
    None,
    TooLong,       // more than kMaxAddressLength characters
    Spaces,        // a space, tab or other control character inside it
    UnknownScheme, // a scheme other than http and https
    UserInfo,      // a user name or password before the host ("user:password@")
    EmptyHost,     // no host at all
    BadHost,       // a character that no host name has
    BadPort,       // a port that is not a number from 1 to 65535
    BadFolder,     // a query ("?"), a fragment ("#") or a character outside ASCII in the folder
};

inline constexpr std::size_t kMaxAddressLength = 2000;
inline constexpr const char* kDefaultFolder = "/Lumrek/";

struct ParsedAddress {
    std::string address; // the normal form; "" when the text does not parse
    AddressFault fault = AddressFault::None;

    bool ok() const { return fault == AddressFault::None; }
};

// Checks an address and gives its normal form. Spaces around the text are not part of it.
ParsedAddress parseAddress(std::string_view text);

} // namespace common
