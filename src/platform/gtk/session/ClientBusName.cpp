/*
 * Receives window message names over the session bus and passes them to a callback, and also holds
 * the sending side that a second process uses. The constructor connects, exports the object and
 * then asks for the name; from there GDBus callbacks keep m_owned current and queue deliveries.
 * The sender is static and shares only the name, path and interface constants with the receiver.
 */
#include "platform/gtk/session/ClientBusName.h"

#include <algorithm>

namespace platform::gtk {

namespace {

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.orvanekf.Client">
    <method name="Deliver">
      <arg name="message" type="s" direction="in"/>
    </method>
  </interface>
</node>
)xml";

// The node is parsed once and never freed; the returned interface is borrowed from it, so callers
// must not release it.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

} // namespace

ClientBusName::ClientBusName(std::function<void(const std::string& message)> deliver)
    : m_deliver(std::move(deliver)) {
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    // Without a bus both ids stay 0, which the destructor takes as nothing to undo.
    if (!m_bus) {
        return;
    }
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    static const GDBusInterfaceVTable kVTable{&ClientBusName::onCall, nullptr, nullptr, {}};
    // Exported before the name is requested, so that a caller who finds the name owned also finds
    // the object.
    m_registration = g_dbus_connection_register_object(m_bus.get(), kPath, interfaceInfo(),
                                                       &kVTable, this, nullptr, nullptr);
    m_owner = g_bus_own_name_on_connection(m_bus.get(), kName, G_BUS_NAME_OWNER_FLAGS_NONE,
                                           &ClientBusName::onAcquired, &ClientBusName::onLost, this,
                                           nullptr);
}

ClientBusName::~ClientBusName() {
    if (m_owner != 0) {
        g_bus_unown_name(m_owner);
    }
    if (m_registration != 0) {
        g_dbus_connection_unregister_object(m_bus.get(), m_registration);
    }
}

void ClientBusName::onAcquired(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<ClientBusName*>(self)->m_owned = true;
}

void ClientBusName::onLost(GDBusConnection*, const gchar*, gpointer self) {
    // Held by another program, or the bus has gone; the request stays queued where there is a
    // bus.
    static_cast<ClientBusName*>(self)->m_owned = false;
}

void ClientBusName::onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* name = static_cast<ClientBusName*>(self);
    // GDBus has checked the method (there is one) and its arguments against the interface.
    const gchar* message = nullptr;
    // "&s" only borrows the string from parameters, hence the copy: the queued delivery runs after
    // this handler has returned.
    g_variant_get(parameters, "(&s)", &message);
    const std::string text = message;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // An empty message is answered but not delivered, so its sender still sees success.
    if (!text.empty()) {
        name->m_later.post([name, text] { name->m_deliver(text); });
    }
}

bool ClientBusName::deliverTo(const std::string& message, unsigned timeoutMs) {
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!bus) {
        return false;
    }
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    // GDBus reads a time-out of 0 as its own default; the shortest wait it offers is 1 ms.
    const int timeout = static_cast<int>(std::clamp<unsigned>(timeoutMs, 1, G_MAXINT));
    GError* callRaw = nullptr;
    // The clamp's upper bound keeps the cast from going negative: 4294967295 becomes 2147483647,
    // not -1, which GDBus reads as its default.
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kName, kPath, kInterface, "Deliver", g_variant_new("(s)", message.c_str()),
        G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, &callRaw));
    GErrorPtr callError(callRaw);
    // True means that the owner answered, not that its windows have handled the message.
    return reply != nullptr;
}

} // namespace platform::gtk
