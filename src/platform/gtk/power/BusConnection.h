#pragma once

// A short-lived connection to the system bus for one request to the login manager. Connecting,
// authenticating and every method call share one deadline: a bus or a service that stops
// answering must not keep the process alive, and without the deadline sd-bus would wait its
// own defaults: 25 s for a call and 90 s for a bus that never completes the authentication.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <systemd/sd-bus.h>
#include <variant>

namespace platform::gtk {

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusPtr = std::unique_ptr<sd_bus, BusCloser>;
using MessagePtr = std::unique_ptr<sd_bus_message, MessageUnref>;

// The one argument of the login-manager methods used here, or std::monostate for none.
using BusArgument = std::variant<std::monostate, bool, std::uint32_t, std::uint64_t>;

// What a method call gave: the reply message, or the name of the D-Bus error. A call that failed
// on this side (no time left, a broken connection) has neither.
class BusReply {
public:
    static BusReply answered(MessagePtr message);
    static BusReply failed(std::string errorName);

    bool succeeded() const { return m_message != nullptr; }
    bool failedWith(const char* errorName) const { return m_errorName == errorName; }

    // Reads the object path that a reply of signature "o" carries; reading moves through the
    // message, so it succeeds once.
    std::optional<std::string> objectPath();

private:
    MessagePtr m_message;
    std::string m_errorName;
};

class BusConnection {
public:
    // Connects to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set) and waits until the bus has
    // accepted the connection; nothing when that fails or the deadline passes first.
    static std::optional<BusConnection> open(std::chrono::steady_clock::time_point deadline);

    BusReply call(const char* destination, const char* path, const char* interface,
                  const char* member, const BusArgument& argument);

private:
    BusConnection(BusPtr bus, std::chrono::steady_clock::time_point deadline);

    // Microseconds left before the deadline; 0 once it has passed, which sd-bus would read as
    // "use the default timeout", so callers stop instead of passing it on.
    std::uint64_t remainingMicroseconds() const;

    BusPtr m_bus;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace platform::gtk
