#pragma once

// Every address of the client is the base address followed by a page name: plain HTTP to the
// agent's local web server, folder Lumrek. The host (with a port where it needs one) is fixed
// when the client is built.

#include <string>

#ifndef ORVANEKF_HOST
#error "ORVANEKF_HOST names the help desk's host; the build sets it"
#endif

namespace shell {

inline const std::string kBaseAddress = std::string("http://") + ORVANEKF_HOST + "/Lumrek/";

inline std::string pageAddress(const std::string& page) {
    return kBaseAddress + page;
}

} // namespace shell
