#pragma once

// The running copy of the client on the session bus: the copy that holds the instance lock owns
// the well-known name org.orvanekf.Client, whose one method Deliver(s message) carries the name
// of a registered window message; that copy sends the message to its own top-level windows, as
// a broadcast of it would reach them on Windows. A second copy's broadcast calls it
// (deliverTo).
//
// - Threads and ownership: made and destroyed on the UI thread by the platform, once its GUI
//   runs and the instance lock is its own (power mode and a second copy own nothing). The name
//   goes with the object, or with the process.
// - The call is answered at once; `deliver` runs from the main loop after that, since the
//   windows' handlers may open windows.
// - Another program that holds the name first keeps it; the name is this copy's once that one
//   lets it go. Without a session bus nothing is owned, and a second start cannot reach this
//   copy.

#include "platform/gtk/DeferredCalls.h"
#include "platform/gtk/GObjectPtr.h"

#include <functional>
#include <gio/gio.h>
#include <string>

namespace platform::gtk {

class ClientBusName {
public:
    static constexpr const char* kName = "org.orvanekf.Client";
    static constexpr const char* kPath = "/org/orvanekf/Client";
    static constexpr const char* kInterface = "org.orvanekf.Client";

    explicit ClientBusName(std::function<void(const std::string& message)> deliver);
    ~ClientBusName();
    ClientBusName(const ClientBusName&) = delete;
    ClientBusName& operator=(const ClientBusName&) = delete;

    bool owned() const { return m_owned; }

    // Asks the copy that owns the name to deliver a registered message, waiting for its answer
    // at most timeoutMs: false without a session bus, without an owner, or without an answer
    // in time. This call blocks, as a SendMessageTimeoutA does.
    static bool deliverTo(const std::string& message, unsigned timeoutMs);

private:
    static void onAcquired(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onLost(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onCall(GDBusConnection* bus, const gchar* sender, const gchar* path,
                       const gchar* interface, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self);

    std::function<void(const std::string&)> m_deliver;
    GObjectPtr<GDBusConnection> m_bus;
    guint m_registration = 0;
    guint m_owner = 0;
    bool m_owned = false;
    DeferredCalls m_later;
};

} // namespace platform::gtk
