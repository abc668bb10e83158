#include "platform/gtk/tray/StatusNotifierItem.h"

#include "platform/common/WindowSlots.h"
#include "platform/gtk/session/AnsiText.h"
#include "platform/gtk/tray/StatusNotifierWatch.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>
#include <sys/random.h>
#include <unistd.h>

namespace platform::gtk {

namespace {

constexpr const char* kInterface = "org.kde.StatusNotifierItem";
// What the item calls itself: Id stays the same from run to run, as hosts remember an item's
// place by it; Title is the name a host lists the item under.
constexpr const char* kId = "Orvanekf";
constexpr const char* kTitle = "Orvanekf";
// The attention picture's meaning, should a host ever show it: the item's status never asks for
// attention, and the alert blinks the icon itself.
constexpr const char* kAttentionDescription = "有访客等待 - Visitor waiting";
// GTK's own default, for a desktop whose settings leave it out.
constexpr int kDefaultDoubleClickMs = 400;
constexpr std::int64_t kMicrosPerMs = 1000;

constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="IconAccessibleDesc" type="s" access="read"/>
    <property name="AttentionAccessibleDesc" type="s" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <property name="XAyatanaOrderingIndex" type="u" access="read"/>
    <method name="ProvideXdgActivationToken">
      <arg name="token" type="s" direction="in"/>
    </method>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus">
      <arg name="status" type="s"/>
    </signal>
    <signal name="XAyatanaNewLabel">
      <arg name="label" type="s"/>
      <arg name="guide" type="s"/>
    </signal>
  </interface>
</node>
)xml";

GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

// GTK's double-click time, the desktop's setting where it has one.
std::int64_t doubleClickMicros() {
    int ms = kDefaultDoubleClickMs;
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_object_get(settings, "gtk-double-click-time", &ms, nullptr);
    }
    return std::int64_t{ms > 0 ? ms : kDefaultDoubleClickMs} * kMicrosPerMs;
}

GVariant* noPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Names of this process's items: the form the StatusNotifierItem protocol suggests (the process
// and a number), and random bits after it. A name that others can compute can be owned by any
// client of the bus before the item asks for it, and the item would have none.
std::string nextBusName() {
    static unsigned serial = 0;
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        bits = (static_cast<std::uint64_t>(g_random_int()) << 32) | g_random_int();
    }
    char random[17];
    std::snprintf(random, sizeof random, "%016llx", static_cast<unsigned long long>(bits));
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
           std::to_string(++serial) + "-x" + random;
}

} // namespace

StatusNotifierItem::StatusNotifierItem(TrayIconKey key, SniPixmaps& pixmaps,
                                       std::function<void()> failed)
    : m_key(key), m_pixmaps(pixmaps), m_failed(std::move(failed)), m_busName(nextBusName()),
      m_cancel(adopt(g_cancellable_new())) {
    GError* raw = nullptr;
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
    GErrorPtr error(raw);
    if (!address) {
        // Without a session bus there is no watcher either, and the tray never makes an item;
        // one made all the same stays unseen, as an icon the shell refused.
        return;
    }
    g_dbus_connection_new_for_address(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, m_cancel.get(), &StatusNotifierItem::onConnected, this);
}

StatusNotifierItem::~StatusNotifierItem() {
    g_cancellable_cancel(m_cancel.get());
    if (m_nameOwner != 0) {
        g_bus_unown_name(m_nameOwner);
    }
    m_menu.reset();
    if (m_connection) {
        if (m_registration != 0) {
            g_dbus_connection_unregister_object(m_connection.get(), m_registration);
        }
        // Closing the connection takes the name and the registration with it at once; the
        // watcher sees the name go and drops the item.
        g_dbus_connection_close(m_connection.get(), nullptr, nullptr, nullptr);
    }
}

void StatusNotifierItem::onConnected(GObject*, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &raw);
    GErrorPtr error(raw);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the item is gone
    }
    auto* item = static_cast<StatusNotifierItem*>(self);
    if (!connection) {
        item->fail();
        return;
    }
    item->m_connection = adopt(connection);
    // The process goes on when the bus does; the watch notices and the tray falls back.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    static const GDBusInterfaceVTable kVTable{
        &StatusNotifierItem::onCall, &StatusNotifierItem::onGetProperty, nullptr, {}};
    item->m_registration = g_dbus_connection_register_object(connection, kPath, interfaceInfo(),
                                                             &kVTable, item, nullptr, nullptr);
    item->m_menu = std::make_unique<DbusMenu>(connection, item->m_key.hWnd);
    item->m_nameOwner = g_bus_own_name_on_connection(
        connection, item->m_busName.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        &StatusNotifierItem::onNameAcquired, &StatusNotifierItem::onNameLost, item, nullptr);
}

void StatusNotifierItem::onNameAcquired(GDBusConnection* connection, const gchar* name,
                                        gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    g_dbus_connection_call(connection, StatusNotifierWatch::kName, StatusNotifierWatch::kPath,
                           StatusNotifierWatch::kName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", name), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           item->m_cancel.get(), &StatusNotifierItem::onRegistered, item);
}

void StatusNotifierItem::onNameLost(GDBusConnection*, const gchar*, gpointer self) {
    // Refused (another connection has it), or gone with the connection: no host can reach the
    // item by it.
    static_cast<StatusNotifierItem*>(self)->fail();
}

void StatusNotifierItem::onRegistered(GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
    GErrorPtr error(raw);
    if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the item is gone
    }
    if (!reply) {
        // Refused, or the watcher went in the meantime (then the watch tells the tray too).
        static_cast<StatusNotifierItem*>(self)->fail();
    }
}

void StatusNotifierItem::fail() {
    if (m_failing) {
        return;
    }
    m_failing = true;
    // Posted: the owner of the item destroys it, which must not happen inside a callback of
    // its own connection.
    m_later.post([this] { m_failed(); });
}

void StatusNotifierItem::apply(const toolkit::NOTIFYICONDATAA_V1& data) {
    if (data.uFlags & toolkit::NIF_MESSAGE) {
        m_callbackMessage = data.uCallbackMessage;
    }
    if ((data.uFlags & toolkit::NIF_ICON) && data.hIcon != m_icon) {
        m_icon = data.hIcon;
        // Converted now, on the change, so that the host's read of it finds it ready.
        m_pixmaps.pixmaps(m_icon);
        emit("NewIcon");
    }
    if (data.uFlags & toolkit::NIF_TIP) {
        const std::string tip =
            wellFormedUtf8(std::string_view(data.szTip, strnlen(data.szTip, sizeof data.szTip)));
        if (tip != m_tip) {
            m_tip = tip;
            emit("NewToolTip");
        }
    }
}

void StatusNotifierItem::setDescription(const std::string& utf8) {
    // Hosts read it again after each NewIcon, which follows every change of the client's
    // meaning (the meaning goes with a picture of its own), so the change sends nothing.
    m_description = wellFormedUtf8(utf8);
}

void StatusNotifierItem::emit(const char* signal, GVariant* parameters) {
    if (m_registration != 0) {
        g_dbus_connection_emit_signal(m_connection.get(), nullptr, kPath, kInterface, signal,
                                      parameters, nullptr);
    }
}

void StatusNotifierItem::sendMouse(toolkit::UINT mouseMessage) {
    // A host on Wayland hands the item a token for the click just before it (Plasma); the
    // window the click opens comes to the front with it.
    ActivationTokens tokens;
    if (!m_activationToken.empty()) {
        tokens = {m_activationToken, m_activationToken};
        m_activationToken.clear();
    }
    m_later.post([this, mouseMessage, tokens] {
        if (m_callbackMessage != 0) {
            // The owner may delete the icon, and this item with it, in its handler.
            const TrayIconKey key = m_key;
            const toolkit::UINT callback = m_callbackMessage;
            withActivationToken(tokens, [&] {
                platform::common::WindowSlots::send(key.hWnd, callback, key.uID,
                                                    static_cast<toolkit::LPARAM>(mouseMessage));
            });
        }
    });
}

void StatusNotifierItem::onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar* method, GVariant* parameters,
                                GDBusMethodInvocation* invocation, gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    const std::string name = method;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "ProvideXdgActivationToken") {
        const gchar* token = nullptr;
        g_variant_get(parameters, "(&s)", &token);
        item->m_activationToken = token;
    } else if (name == "Activate") {
        if (item->m_activations.accept(g_get_monotonic_time(), doubleClickMicros())) {
            item->sendMouse(toolkit::WM_LBUTTONDBLCLK);
        }
    } else if (name == "ContextMenu") {
        item->sendMouse(toolkit::WM_RBUTTONDOWN);
    }
    // SecondaryActivate (the middle button) and Scroll have no meaning for the client, as
    // neither has on its XEmbed icon.
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* property, GError** error,
                                            gpointer self) {
    auto* item = static_cast<StatusNotifierItem*>(self);
    const std::string name = property;
    if (name == "Category") {
        return g_variant_new_string("ApplicationStatus");
    }
    if (name == "Id") {
        return g_variant_new_string(kId);
    }
    if (name == "Title") {
        return g_variant_new_string(kTitle);
    }
    if (name == "Status") {
        return g_variant_new_string("Active");
    }
    if (name == "WindowId") {
        return g_variant_new_int32(0);
    }
    if (name == "IconPixmap") {
        return g_variant_ref(item->m_pixmaps.pixmaps(item->m_icon));
    }
    if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
        return noPixmaps();
    }
    if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
        name == "AttentionMovieName" || name == "IconThemePath") {
        return g_variant_new_string("");
    }
    if (name == "ToolTip") {
        return g_variant_new("(s@a(iiay)ss)", "", noPixmaps(), item->m_tip.c_str(), "");
    }
    if (name == "ItemIsMenu") {
        // XFCE treats an item that leaves this out as a menu and never calls Activate.
        return g_variant_new_boolean(FALSE);
    }
    if (name == "Menu") {
        return g_variant_new_object_path(DbusMenu::kPath);
    }
    // GNOME's AppIndicator extension reads the meaning after each NewIcon, and logs an error
    // for an item without it.
    if (name == "IconAccessibleDesc") {
        return g_variant_new_string(item->m_description.c_str());
    }
    if (name == "AttentionAccessibleDesc") {
        return g_variant_new_string(kAttentionDescription);
    }
    // The text some hosts (GNOME's extension, XFCE) show beside the icon: none.
    if (name == "XAyatanaLabel" || name == "XAyatanaLabelGuide") {
        return g_variant_new_string("");
    }
    if (name == "XAyatanaOrderingIndex") {
        return g_variant_new_uint32(0);
    }
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property \"%s\"", property);
    return nullptr;
}

} // namespace platform::gtk
