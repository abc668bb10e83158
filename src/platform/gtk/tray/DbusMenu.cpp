/*
 * Turns the D-Bus calls of a menu host into reads of the owner's popup menu and posted actions on
 * it. onCall() unpacks the arguments and answers from entries(), which fetches the menu anew for
 * each call. The one copy kept is m_published, what the host was last told: layout() and
 * publishChanges() write it, and publishChanges() compares the menu with it to pick the signal to
 * send. Opening and clicking go through m_later, and onCall() hands over its reply before it asks
 * for either.
 */
#include "platform/gtk/tray/DbusMenu.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::gtk {

namespace {

// The signals are emitted under this name, so it must stay the same as the interface name in the
// description below.
constexpr const char* kInterface = "com.canonical.dbusmenu";
constexpr int kRootId = 0;
constexpr guint kProtocolVersion = 3;

// GDBus checks every call's arguments against this description and answers a call that does
// not match it, or a method it does not name, with an error of its own.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="com.canonical.dbusmenu">
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
  </interface>
</node>
)xml";

// The description is parsed on the first call and kept for the life of the process. Index 0 is its
// one interface.
GDBusInterfaceInfo* interfaceInfo() {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return node->interfaces[0];
}

// The list ends at a null pointer, and a name must match exactly, case included.
bool wanted(const char* const* names, const char* name) {
    if (!names || !*names) {
        return true; // no names asks for all of them
    }
    for (const char* const* at = names; *at; ++at) {
        if (std::strcmp(*at, name) == 0) {
            return true;
        }
    }
    return false;
}

// The error is the call's answer and uses up the invocation as a normal reply does, so nothing may
// answer it again afterwards.
void unknownId(GDBusMethodInvocation* invocation, int id) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "The menu has no item %d", id);
}

} // namespace

DbusMenu::DbusMenu(GDBusConnection* connection, toolkit::HWND owner)
    : m_connection(GObjectPtr<GDBusConnection>(G_DBUS_CONNECTION(g_object_ref(connection)))),
      m_owner(owner) {
    // The setter slot is null because the description declares its properties read-only.
    static const GDBusInterfaceVTable kVTable{
        &DbusMenu::onCall, &DbusMenu::onGetProperty, nullptr, {}};
    // GDBus keeps `this` as a bare pointer and passes it back with each call, so the object has to
    // live until the destructor unregisters it. A failed registration gives 0.
    m_registration = g_dbus_connection_register_object(connection, kPath, interfaceInfo(), &kVTable,
                                                       this, nullptr, nullptr);
}

// The flag goes down for an opening step that may be running at this moment: opened() holds its
// own reference to the flag and reads it once the owner's handler has returned.
DbusMenu::~DbusMenu() {
    *m_alive = false;
    if (m_registration != 0) {
        g_dbus_connection_unregister_object(m_connection.get(), m_registration);
    }
}

// No pointer to the menu is held between calls, as the owner may destroy it at any time. An owner
// without a menu reads as one with no entries.
std::vector<PopupMenu::Entry> DbusMenu::entries() const {
    const PopupMenu* menu = PopupMenu::ofOwner(m_owner);
    return menu ? menu->entries() : std::vector<PopupMenu::Entry>{};
}

// The root is known even when the owner has no menu, so a host that asks for the layout then gets
// a root without children, not an error.
bool DbusMenu::known(int id) const {
    if (id == kRootId) {
        return true;
    }
    const std::vector<PopupMenu::Entry> all = entries();
    return std::any_of(all.begin(), all.end(),
                       [&](const PopupMenu::Entry& e) { return static_cast<int>(e.id) == id; });
}

// Returns a floating a{sv}, which the caller must give to an "@" format or sink. A property that
// was not asked for, or that the item does not have, is left out: a separator asked for "label"
// alone gives an empty dictionary.
GVariant* DbusMenu::properties(const PopupMenu::Entry& entry, const char* const* names) const {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    if (entry.separator) {
        if (wanted(names, "type")) {
            g_variant_builder_add(&builder, "{sv}", "type", g_variant_new_string("separator"));
        }
    } else if (wanted(names, "label")) {
        g_variant_builder_add(&builder, "{sv}", "label", g_variant_new_string(entry.label.c_str()));
    }
    if (wanted(names, "enabled")) {
        g_variant_builder_add(&builder, "{sv}", "enabled", g_variant_new_boolean(entry.enabled));
    }
    if (wanted(names, "visible")) {
        g_variant_builder_add(&builder, "{sv}", "visible", g_variant_new_boolean(TRUE));
    }
    return g_variant_builder_end(&builder);
}

// The caller must have checked parentId with known(), because the item found below is used without
// a test. An item other than the root is a leaf, so its answer has an empty child list at any
// depth.
GVariant* DbusMenu::layout(int parentId, int depth, const char* const* names) {
    const std::vector<PopupMenu::Entry> all = entries();
    // This becomes the state that publishChanges() compares the menu with after the next opening
    // step.
    m_published = all;
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (parentId != kRootId) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const PopupMenu::Entry& e) {
            return static_cast<int>(e.id) == parentId;
        });
        return g_variant_new("(i@a{sv}@av)", parentId, properties(*it, names),
                             g_variant_builder_end(&children));
    }
    // With one level under the root, depth matters only as zero or not: 0 gives the root alone,
    // while 1, 5 and -1 (no limit) all give every item.
    if (depth != 0) {
        for (const PopupMenu::Entry& entry : all) {
            GVariantBuilder none;
            g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
            g_variant_builder_add(&children, "v",
                                  g_variant_new("(i@a{sv}@av)", static_cast<int>(entry.id),
                                                properties(entry, names),
                                                g_variant_builder_end(&none)));
        }
    }
    GVariantBuilder root;
    g_variant_builder_init(&root, G_VARIANT_TYPE("a{sv}"));
    // It tells the host that the root has children to show. It is the root's one property, so a
    // name list without it leaves the dictionary empty.
    if (wanted(names, "children-display")) {
        g_variant_builder_add(&root, "{sv}", "children-display", g_variant_new_string("submenu"));
    }
    return g_variant_new("(i@a{sv}@av)", kRootId, g_variant_builder_end(&root),
                         g_variant_builder_end(&children));
}

// Only posts the step, so it returns before the owner's handler runs. The menu is looked up inside
// the step because it may have gone since the post.
void DbusMenu::opened() {
    m_later.post([this] {
        if (PopupMenu* menu = PopupMenu::ofOwner(m_owner)) {
            // The owner may destroy its menu, or delete its tray icon and this menu's export
            // with it, in its handler.
            const std::shared_ptr<bool> alive = m_alive;
            // The flag must be read after prepare(), not before: only then does it tell whether
            // this object outlived the handler and its members may still be used.
            if (menu->prepare() && *alive) {
                publishChanges();
            }
        }
    });
}

// The menu is looked up when the step runs, so a click whose menu has gone by then does nothing.
// The cast undoes the one to int that put the id on the bus.
void DbusMenu::clicked(int id) {
    m_later.post([this, id] {
        if (PopupMenu* menu = PopupMenu::ofOwner(m_owner)) {
            menu->choose(static_cast<toolkit::UINT>(id));
        }
    });
}

// Sends at most one signal: LayoutUpdated when the items themselves differ from m_published,
// ItemsPropertiesUpdated when only enabled states do, and none when nothing changed. Before the
// first GetLayout m_published is empty, so a menu with items counts as a new layout.
void DbusMenu::publishChanges() {
    const std::vector<PopupMenu::Entry> now = entries();
    // The sizes are compared first because std::equal reads as many entries from m_published as
    // `now` has. The enabled state is not compared here, so a change of it alone does not make the
    // host fetch the whole layout again.
    const bool sameItems =
        now.size() == m_published.size() &&
        std::equal(now.begin(), now.end(), m_published.begin(),
                   [](const PopupMenu::Entry& a, const PopupMenu::Entry& b) {
                       return a.id == b.id && a.label == b.label && a.separator == b.separator;
                   });
    if (!sameItems) {
        m_published = now;
        // The revision is raised before it is sent: it starts at 1, so the first change announces
        // 2, and the GetLayout that the host makes in response reports 2 as well. The parent is
        // the root, which covers the whole menu.
        g_dbus_connection_emit_signal(m_connection.get(), nullptr, kPath, kInterface,
                                      "LayoutUpdated", g_variant_new("(ui)", ++m_revision, kRootId),
                                      nullptr);
        return;
    }
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    bool any = false;
    // The items are the same and in the same order here, so index i means one item in both lists.
    // If item 7 went from enabled to disabled, the signal carries just (7, {enabled: false}).
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i].enabled != m_published[i].enabled) {
            GVariantBuilder props;
            g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(now[i].enabled));
            g_variant_builder_add(&updated, "(i@a{sv})", static_cast<int>(now[i].id),
                                  g_variant_builder_end(&props));
            any = true;
        }
    }
    m_published = now;
    if (!any) {
        // A builder that is never ended still owns its memory, so it is cleared by hand.
        g_variant_builder_clear(&updated);
        return;
    }
    // The signal needs its second array even though no property is ever withdrawn, so it is sent
    // empty.
    GVariantBuilder removed;
    g_variant_builder_init(&removed, G_VARIANT_TYPE("a(ias)"));
    g_dbus_connection_emit_signal(
        m_connection.get(), nullptr, kPath, kInterface, "ItemsPropertiesUpdated",
        g_variant_new("(@a(ia{sv})@a(ias))", g_variant_builder_end(&updated),
                      g_variant_builder_end(&removed)),
        nullptr);
}

// Picks the branch by method name. GDBus has already checked the argument types, so the fixed
// format strings below match. Each path must answer the invocation exactly once: without an answer
// the host waits until its call times out.
void DbusMenu::onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer self) {
    auto* menu = static_cast<DbusMenu*>(self);
    const std::string name = method;
    if (name == "GetLayout") {
        gint32 parentId = 0;
        gint32 depth = 0;
        GVariant* namesValue = g_variant_get_child_value(parameters, 2);
        // Only the array is allocated; the strings still belong to namesValue. That is why the
        // array gets a plain g_free and namesValue is released after the last use of the names.
        const gchar** names = g_variant_get_strv(namesValue, nullptr);
        g_variant_get_child(parameters, 0, "i", &parentId);
        g_variant_get_child(parameters, 1, "i", &depth);
        if (!menu->known(parentId)) {
            unknownId(invocation, parentId);
        } else {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(u@(ia{sv}av))", menu->m_revision,
                                          menu->layout(parentId, depth, names)));
        }
        g_free(names);
        g_variant_unref(namesValue);
    } else if (name == "GetGroupProperties") {
        GVariant* idsValue = g_variant_get_child_value(parameters, 0);
        GVariant* namesValue = g_variant_get_child_value(parameters, 1);
        const gchar** names = g_variant_get_strv(namesValue, nullptr);
        gsize count = 0;
        const auto* ids =
            static_cast<const gint32*>(g_variant_get_fixed_array(idsValue, &count, sizeof(gint32)));
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        // Walking the menu rather than the ids gives the answer in menu order, with each entry at
        // most once. For a menu of 5 and 7, the ids 7, 99, 7 return item 7 alone.
        for (const PopupMenu::Entry& entry : menu->entries()) {
            // No ids asks for every item; unknown ids are left out of the answer.
            if (count == 0 ||
                std::find(ids, ids + count, static_cast<gint32>(entry.id)) != ids + count) {
                g_variant_builder_add(&result, "(i@a{sv})", static_cast<int>(entry.id),
                                      menu->properties(entry, names));
            }
        }
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&result)));
        g_free(names);
        g_variant_unref(namesValue);
        g_variant_unref(idsValue);
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        const std::vector<PopupMenu::Entry> all = menu->entries();
        const auto it = std::find_if(all.begin(), all.end(), [&](const PopupMenu::Entry& e) {
            return static_cast<int>(e.id) == id;
        });
        // A list of one name makes properties() build just that property, so the lookup below
        // finds it or nothing.
        const char* const names[] = {property, nullptr};
        // The floating dictionary is sunk here because no other variant takes it over; the smart
        // pointer then releases it.
        GVariantPtr props = it == all.end() ? nullptr : sink(menu->properties(*it, names));
        GVariant* value = props ? g_variant_lookup_value(props.get(), property, nullptr) : nullptr;
        if (it == all.end()) {
            unknownId(invocation, id);
        } else if (!value) {
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR,
                                                  G_DBUS_ERROR_INVALID_ARGS,
                                                  "Item %d has no property \"%s\"", id, property);
        } else {
            // The reply takes its own reference to the value, so the one from the lookup is still
            // ours to drop.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
            g_variant_unref(value);
        }
    } else if (name == "Event") {
        gint32 id = 0;
        const gchar* event = nullptr;
        g_variant_get_child(parameters, 0, "i", &id);
        g_variant_get_child(parameters, 1, "&s", &event);
        if (!menu->known(id)) {
            unknownId(invocation, id);
            return;
        }
        // The text is borrowed from the call's parameters and the reply gives the invocation away,
        // so it is copied first.
        const std::string what = event;
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Other events, and a click on the root, are answered but start nothing.
        if (what == "clicked" && id != kRootId) {
            menu->clicked(id);
        } else if (what == "opened" && id == kRootId) {
            menu->opened();
        }
    } else if (name == "EventGroup") {
        // Handles a batch in two passes: the loop sorts the events into unknown ids, clicks and an
        // opening, and the actions start after the answer. With 5 known and 99 not, clicks on both
        // return 99 as an error and choose 5.
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::vector<int> clicks;
        bool open = false;
        bool anyKnown = false;
        gint32 id = 0;
        const gchar* event = nullptr;
        GVariant* data = nullptr;
        guint32 timestamp = 0;
        const gsize count = g_variant_iter_n_children(events);
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, &data, &timestamp)) {
            // The "v" in the format hands out a new reference in each round, unlike the borrowed
            // "&s", and the event's data is not used.
            g_variant_unref(data);
            if (!menu->known(id)) {
                g_variant_builder_add(&errors, "i", id);
                continue;
            }
            anyKnown = true;
            const std::string what = event;
            if (what == "clicked" && id != kRootId) {
                clicks.push_back(id);
            } else if (what == "opened" && id == kRootId) {
                open = true;
            }
        }
        g_variant_iter_free(events);
        // The call fails as a whole only if it named items and none is known. An empty batch gets
        // an empty error list.
        if (count > 0 && !anyKnown) {
            g_variant_builder_clear(&errors);
            unknownId(invocation, id);
            return;
        }
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
        // The opening is posted before the clicks, whatever their order in the batch, and several
        // "opened" events count as one. The clicks keep their own order.
        if (open) {
            menu->opened();
        }
        for (int click : clicks) {
            menu->clicked(click);
        }
    } else if (name == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(parameters, "(i)", &id);
        if (!menu->known(id)) {
            unknownId(invocation, id);
            return;
        }
        // The states the opening step sets follow in ItemsPropertiesUpdated, as the step runs
        // only after this answer.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        // Posted only for a known id, as the unknown one has returned above.
        menu->opened();
    } else if (name == "AboutToShowGroup") {
        GVariant* idsValue = g_variant_get_child_value(parameters, 0);
        gsize count = 0;
        const auto* ids =
            static_cast<const gint32*>(g_variant_get_fixed_array(idsValue, &count, sizeof(gint32)));
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        bool anyKnown = false;
        for (gsize i = 0; i < count; ++i) {
            if (menu->known(ids[i])) {
                anyKnown = true;
            } else {
                g_variant_builder_add(&errors, "i", ids[i]);
            }
        }
        // The ids point into idsValue, so the one that the error names is copied before the
        // release. An empty list has no first id and leaves 0, which is then not used.
        const gint32 first = count > 0 ? ids[0] : 0;
        g_variant_unref(idsValue);
        if (count > 0 && !anyKnown) {
            g_variant_builder_clear(&errors);
            unknownId(invocation, first);
            return;
        }
        // Stays empty for the same reason that AboutToShow answers FALSE: changes are announced by
        // signal once the opening step has run.
        GVariantBuilder updates;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(@ai@ai)", g_variant_builder_end(&updates),
                                      g_variant_builder_end(&errors)));
        // The menu is flat: whichever of its items is about to show, the root's menu opens.
        if (anyKnown) {
            menu->opened();
        }
    } else {
        // GDBus turns away methods that the description lacks, so this answers one that is
        // described there but has no branch here.
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method \"%s\"", method);
    }
}

// The values are fixed and do not depend on the menu, so the object pointer is not used. GDBus
// takes over the returned variant.
GVariant* DbusMenu::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                  const gchar* property, GError** error, gpointer) {
    const std::string name = property;
    if (name == "Version") {
        return g_variant_new_uint32(kProtocolVersion);
    }
    if (name == "TextDirection") {
        return g_variant_new_string("ltr");
    }
    if (name == "Status") {
        return g_variant_new_string("normal");
    }
    if (name == "IconThemePath") {
        // With a length of 0 the null array is not read, and the result is an empty string list.
        return g_variant_new_strv(nullptr, 0);
    }
    // A null result must come with the error set, as GDBus builds its reply from it.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property \"%s\"", property);
    return nullptr;
}

} // namespace platform::gtk
