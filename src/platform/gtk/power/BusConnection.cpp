#include "BusConnection.h"

#include <type_traits>
#include <utility>

namespace platform::gtk {

namespace {

// An sd_bus_error that frees what the library put into it.
class BusError {
public:
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() { sd_bus_error_free(&m_error); }

    sd_bus_error* get() { return &m_error; }
    const char* name() const { return m_error.name != nullptr ? m_error.name : ""; }

private:
    sd_bus_error m_error = SD_BUS_ERROR_NULL;
};

int appendArgument(sd_bus_message* message, const BusArgument& argument) {
    return std::visit(
        [message](const auto& value) -> int {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<Value, bool>) {
                // The D-Bus boolean travels as a 32-bit integer, and sd-bus reads it as an int.
                const int asInt = value ? 1 : 0;
                return sd_bus_message_append_basic(message, SD_BUS_TYPE_BOOLEAN, &asInt);
            } else if constexpr (std::is_same_v<Value, std::uint32_t>) {
                return sd_bus_message_append_basic(message, SD_BUS_TYPE_UINT32, &value);
            } else {
                return sd_bus_message_append_basic(message, SD_BUS_TYPE_UINT64, &value);
            }
        },
        argument);
}

} // namespace

BusReply BusReply::answered(MessagePtr message) {
    BusReply reply;
    reply.m_message = std::move(message);
    return reply;
}

BusReply BusReply::failed(std::string errorName) {
    BusReply reply;
    reply.m_errorName = std::move(errorName);
    return reply;
}

std::optional<std::string> BusReply::objectPath() {
    const char* path = nullptr;
    if (!m_message ||
        sd_bus_message_read_basic(m_message.get(), SD_BUS_TYPE_OBJECT_PATH, &path) <= 0) {
        return std::nullopt;
    }
    return std::string(path);
}

BusConnection::BusConnection(BusPtr bus, std::chrono::steady_clock::time_point deadline)
    : m_bus(std::move(bus)), m_deadline(deadline) {}

std::optional<BusConnection> BusConnection::open(std::chrono::steady_clock::time_point deadline) {
    sd_bus* raw = nullptr;
    if (sd_bus_open_system(&raw) < 0) {
        return std::nullopt;
    }
    BusConnection connection(BusPtr(raw), deadline);
    sd_bus* bus = connection.m_bus.get();

    // This is the library's default too; it is set here because the power mode has no one to
    // answer a password prompt, so the login manager's policy must decide on its own.
    sd_bus_set_allow_interactive_authorization(bus, 0);

    // sd_bus_open_system returns before the authentication and the bus's Hello reply, and the
    // first call would finish them with no time limit. They are driven here against the
    // deadline instead.
    for (;;) {
        const int ready = sd_bus_is_ready(bus);
        if (ready > 0) {
            return connection;
        }
        if (ready < 0) {
            return std::nullopt;
        }
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) {
            return std::nullopt;
        }
        if (processed > 0) {
            continue;
        }
        const std::uint64_t left = connection.remainingMicroseconds();
        if (left == 0 || sd_bus_wait(bus, left) < 0) {
            return std::nullopt;
        }
    }
}

BusReply BusConnection::call(const char* destination, const char* path, const char* interface,
                             const char* member, const BusArgument& argument) {
    sd_bus_message* rawCall = nullptr;
    if (sd_bus_message_new_method_call(m_bus.get(), &rawCall, destination, path, interface,
                                       member) < 0) {
        return BusReply::failed({});
    }
    const MessagePtr callMessage(rawCall);
    if (appendArgument(callMessage.get(), argument) < 0) {
        return BusReply::failed({});
    }

    const std::uint64_t left = remainingMicroseconds();
    if (left == 0) {
        return BusReply::failed({});
    }
    BusError error;
    sd_bus_message* rawReply = nullptr;
    if (sd_bus_call(m_bus.get(), callMessage.get(), left, error.get(), &rawReply) < 0) {
        return BusReply::failed(error.name());
    }
    return BusReply::answered(MessagePtr(rawReply));
}

std::uint64_t BusConnection::remainingMicroseconds() const {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        m_deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<std::uint64_t>(left.count()) : 0;
}

} // namespace platform::gtk
