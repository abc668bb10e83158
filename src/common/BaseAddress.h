#pragma once

// Every address of the client is the base address followed by a page name. The base address is
// the help desk's address from the settings file, read once at start-up (Settings.h), or the
// default the client was built with: http:// + the host given to the build + /Lumrek/.

#include <string>

namespace common {

// The base address the build names, in its normal form (ServerAddress.h).
const std::string& defaultAddress();

// The base address in use: the default until start-up chooses one with useBaseAddress().
const std::string& baseAddress();
void useBaseAddress(std::string address);

inline std::string pageAddress(const std::string& page) {
    return baseAddress() + page;
}

} // namespace common
