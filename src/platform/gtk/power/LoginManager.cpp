#include "LoginManager.h"

#include "BusConnection.h"

#include <chrono>
#include <optional>
#include <string>
#include <unistd.h>

namespace platform::gtk {

namespace {

constexpr std::uint32_t kEwxShutdown = 0x01;
constexpr std::uint32_t kEwxReboot = 0x02;
constexpr std::uint32_t kEwxForce = 0x04;
constexpr std::uint32_t kEwxPowerOff = 0x08;
constexpr std::uint32_t kEwxForceIfHung = 0x10;

// The flags of logind's *WithFlags methods (SD_LOGIND_ROOT_CHECK_INHIBITORS and
// SD_LOGIND_SKIP_INHIBITORS in the login manager's D-Bus documentation).
constexpr std::uint64_t kRootCheckInhibitors = std::uint64_t{1} << 0;
constexpr std::uint64_t kSkipInhibitors = std::uint64_t{1} << 4;

// Time for the whole request, from connecting to the last reply. The login manager answers
// within milliseconds once its policy has decided; this only bounds a hung bus or service.
constexpr auto kRequestBudget = std::chrono::seconds(5);

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

struct PowerMethod {
    const char* plain;
    const char* withFlags;
};
constexpr PowerMethod kPowerOff{"PowerOff", "PowerOffWithFlags"};
constexpr PowerMethod kReboot{"Reboot", "RebootWithFlags"};

// How inhibitor locks are treated, in the terms of Windows: without a force modifier the
// applications may keep the system up, as they may refuse WM_QUERYENDSESSION there, so the
// locks are honoured even when the caller is root, who passes over all of them on login
// managers before systemd 257 and over the weak ones after. With force the login manager is
// asked to skip them; it still checks that the caller may do that.
//
// A login manager older than the *WithFlags methods answers UnknownMethod, and one older than
// SD_LOGIND_SKIP_INHIBITORS (systemd 256; Debian 12 has 252) rejects the flag with InvalidArgs.
// Both then get the plain call, which is the best they offer. Any other error is the login
// manager's refusal and is final.
bool requestPower(BusConnection& bus, PowerMethod method, bool force) {
    const std::uint64_t flags = force ? kSkipInhibitors : kRootCheckInhibitors;
    const BusReply reply =
        bus.call(kService, kManagerPath, kManagerInterface, method.withFlags, BusArgument{flags});
    if (reply.succeeded()) {
        return true;
    }
    if (!reply.failedWith(SD_BUS_ERROR_UNKNOWN_METHOD) &&
        !reply.failedWith(SD_BUS_ERROR_INVALID_ARGS)) {
        return false;
    }
    const bool interactive = false;
    return bus
        .call(kService, kManagerPath, kManagerInterface, method.plain, BusArgument{interactive})
        .succeeded();
}

// Ends the session that this process belongs to, through the session object that the login
// manager names for it. Force changes nothing here: terminating a session ends its processes
// whatever they hold, and session ends have no inhibitor locks of their own.
bool endOwnSession(BusConnection& bus) {
    const auto ownPid = static_cast<std::uint32_t>(getpid());
    const std::optional<std::string> sessionPath =
        bus.call(kService, kManagerPath, kManagerInterface, "GetSessionByPID", BusArgument{ownPid})
            .objectPath();
    if (!sessionPath) {
        return false;
    }
    return bus.call(kService, sessionPath->c_str(), kSessionInterface, "Terminate", BusArgument{})
        .succeeded();
}

} // namespace

bool requestSessionEnd(std::uint32_t exitWindowsFlags) {
    std::optional<BusConnection> bus =
        BusConnection::open(std::chrono::steady_clock::now() + kRequestBudget);
    if (!bus) {
        return false;
    }
    const bool force = (exitWindowsFlags & (kEwxForce | kEwxForceIfHung)) != 0;
    // The reboot bit is looked at first: the client never combines it with a shutdown bit, and
    // if a caller did, a machine that comes back is the milder reading.
    if ((exitWindowsFlags & kEwxReboot) != 0) {
        return requestPower(*bus, kReboot, force);
    }
    if ((exitWindowsFlags & (kEwxShutdown | kEwxPowerOff)) != 0) {
        return requestPower(*bus, kPowerOff, force);
    }
    return endOwnSession(*bus);
}

} // namespace platform::gtk
