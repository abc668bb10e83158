#include "platform/gtk/session/ClientBusName.h"

#include <algorithm>
#include <cstring>

namespace platform::gtk {

namespace {

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.orvanekf.Client">
    <method name="Deliver">
      <arg name="message" type="s" direction="in"/>
      <arg name="platform_data" type="a{sv}" direction="in"/>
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

GVariant* parametersOf(const std::string& message, const ActivationTokens& tokens) {
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
    if (!tokens.xdgActivation.empty()) {
        g_variant_builder_add(&data, "{sv}", "activation-token",
                              g_variant_new_string(tokens.xdgActivation.c_str()));
    }
    if (!tokens.startupId.empty()) {
        g_variant_builder_add(&data, "{sv}", "desktop-startup-id",
                              g_variant_new_string(tokens.startupId.c_str()));
    }
    return g_variant_new("(sa{sv})", message.c_str(), &data);
}

} // namespace

ClientBusName::ClientBusName(Deliver deliver) : m_deliver(std::move(deliver)) {
    GError* raw = nullptr;
    m_bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!m_bus) {
        return;
    }
    g_dbus_connection_set_exit_on_close(m_bus.get(), FALSE);
    static const GDBusInterfaceVTable kVTable{&ClientBusName::onCall, nullptr, nullptr, {}};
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
    GVariant* platformData = nullptr;
    g_variant_get(parameters, "(&s@a{sv})", &message, &platformData);
    const GVariantPtr data(platformData);
    if (std::strcmp(message, kShowYourself) != 0) {
        g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR,
                                                      G_DBUS_ERROR_ACCESS_DENIED,
                                                      "only a second start's request is taken");
        return;
    }
    ActivationTokens tokens;
    const gchar* token = nullptr;
    if (g_variant_lookup(data.get(), "activation-token", "&s", &token)) {
        tokens.xdgActivation = token;
    }
    if (g_variant_lookup(data.get(), "desktop-startup-id", "&s", &token)) {
        tokens.startupId = token;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string text = message;
    name->m_later.post([name, text, tokens] { name->m_deliver(text, tokens); });
}

bool ClientBusName::deliverTo(const std::string& message, const ActivationTokens& tokens,
                              unsigned timeoutMs) {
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
    GVariantPtr reply(g_dbus_connection_call_sync(
        bus.get(), kName, kPath, kInterface, "Deliver", parametersOf(message, tokens),
        G_VARIANT_TYPE_UNIT, G_DBUS_CALL_FLAGS_NO_AUTO_START, timeout, nullptr, &callRaw));
    GErrorPtr callError(callRaw);
    return reply != nullptr;
}

} // namespace platform::gtk
