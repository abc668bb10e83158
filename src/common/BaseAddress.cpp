#include "BaseAddress.h"

#include "ServerAddress.h"

#include <cstdlib>

#ifndef ORVANEKF_HOST
#error "ORVANEKF_HOST names the help desk's default host; the build sets it"
#endif

namespace common {

namespace {

std::string& addressInUse() {
    static std::string address = defaultAddress();
    return address;
}

} // namespace

const std::string& defaultAddress() {
    static const std::string address = [] {
        const ParsedAddress parsed = parseAddress(ORVANEKF_HOST);
        // The build checks the host it is given; a default that still does not parse is a
        // broken build, not a setting to work around.
        if (!parsed.ok()) {
            std::abort();
        }
        return parsed.address;
    }();
    return address;
}

const std::string& baseAddress() {
    return addressInUse();
}

void useBaseAddress(std::string address) {
    addressInUse() = std::move(address);
}

} // namespace common
