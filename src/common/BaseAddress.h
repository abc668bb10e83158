#pragma once

// Every address of the client is the base address followed by a page name: plain HTTP to the
// agent's local web server, folder Lumrek. The host (with a port where it needs one) is fixed
// when the client is built.

#include <string>

namespace common {

// "http://" + the host + "/Lumrek/".
const std::string& baseAddress();

inline std::string pageAddress(const std::string& page) {
    return baseAddress() + page;
}

} // namespace common
