#include "BaseAddress.h"

#ifndef ORVANEKF_HOST
#error "ORVANEKF_HOST names the help desk's host; the build sets it"
#endif

namespace common {

const std::string& baseAddress() {
    static const std::string address = std::string("http://") + ORVANEKF_HOST + "/Lumrek/";
    return address;
}

} // namespace common
