#pragma once

// The help desk's own site: the same scheme, host and port as the base address. The client
// trusts that site with what it gives no other (its links open in the client's own windows, its
// notifications and sound reach the agent); every other origin is another site.

#include <string>
#include <string_view>

namespace common {

// The origin of an http or https address: scheme "://" host, with ":" port where the port is
// not the scheme's default (80, 443); scheme and host in lower case. A user name before the
// host is no part of it. "" for any other address.
std::string originOf(std::string_view url);

// Whether an address (or an origin) is of the help desk's own site.
bool isHelpDeskSite(std::string_view url);

} // namespace common
