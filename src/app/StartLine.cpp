#include "StartLine.h"

namespace app {

namespace {

const char* faultName(common::AddressFault fault) {
    switch (fault) {
    case common::AddressFault::TooLong:
        return "too long";
    case common::AddressFault::Spaces:
        return "a space or control character in it";
    case common::AddressFault::UnknownScheme:
        return "a scheme other than http and https";
    case common::AddressFault::UserInfo:
        return "a user name or password before the host";
    case common::AddressFault::EmptyHost:
        return "no host";
    case common::AddressFault::BadHost:
        return "a character no host name has";
    case common::AddressFault::BadPort:
        return "a port that is not 1 to 65535";
    case common::AddressFault::BadFolder:
        return "a query, a fragment or a character outside ASCII in the folder";
    case common::AddressFault::None:
        break;
    }
    return "none";
}

} // namespace

std::string startLine(const common::StartupModule& startup) {
    std::string line = "start: Orvanekf " ORVANEKF_VERSION ", ";
    const char* source = common::addressSourceName(startup.serverSetting.source);
    if (startup.server.ok()) {
        line += "help desk " + startup.server.address + " (" + source + ")";
    } else {
        line += "no help desk: the address from the " + std::string(source) + " does not parse (" +
                faultName(startup.server.fault) + ")";
    }
    return line;
}

} // namespace app
