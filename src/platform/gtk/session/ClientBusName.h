#pragma once

// The running copy of the client on the session bus: the copy that holds the instance lock owns
// the well-known name org.orvanekf.Client, whose one method Deliver(s message, a{sv} platform
// data) carries the name of a registered window message; that copy sends the message to its own
// top-level windows, as a broadcast of it would reach them on Windows. A second copy's
// broadcast calls it (deliverTo).
//
// - Any program on the bus may call the method, and a second start is such a program, so the
//   one message it delivers is the one a second start sends, the request to show the client
//   (kShowYourself); any other name is refused with an error, reaches no window and registers
//   nothing. A forged new-taskbar message, for one, would have the client believe its tray
//   had gone.
// - The platform data carries the second start's activation tokens from its environment
//   ("activation-token": XDG_ACTIVATION_TOKEN, "desktop-startup-id": DESKTOP_STARTUP_ID), as
//   GApplication's own does; the windows it reaches present themselves with them
//   (Activation.h).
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
#include "platform/gtk/ui/Activation.h"

#include <functional>
#include <gio/gio.h>
#include <string>

namespace platform::gtk {

class ClientBusName {
public:
    static constexpr const char* kName = "org.orvanekf.Client";
    static constexpr const char* kPath = "/org/orvanekf/Client";
    static constexpr const char* kInterface = "org.orvanekf.Client";
    // The registered message by which a second start of the client asks the running copy to
    // show itself: the one message the method delivers.
    static constexpr const char* kShowYourself = "Orvanekf.ShowYourself";

    using Deliver = std::function<void(const std::string& message, const ActivationTokens& tokens)>;
    explicit ClientBusName(Deliver deliver);
    ~ClientBusName();
    ClientBusName(const ClientBusName&) = delete;
    ClientBusName& operator=(const ClientBusName&) = delete;

    bool owned() const { return m_owned; }

    // Asks the copy that owns the name to deliver a registered message, with this process's
    // activation tokens, waiting for its answer at most timeoutMs: false without a session
    // bus, without an owner, without an answer in time, or when the message is refused. This
    // call blocks, as a SendMessageTimeoutA does.
    static bool deliverTo(const std::string& message, const ActivationTokens& tokens,
                          unsigned timeoutMs);

private:
    static void onAcquired(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onLost(GDBusConnection* bus, const gchar* name, gpointer self);
    static void onCall(GDBusConnection* bus, const gchar* sender, const gchar* path,
                       const gchar* interface, const gchar* method, GVariant* parameters,
                       GDBusMethodInvocation* invocation, gpointer self);

    Deliver m_deliver;
    GObjectPtr<GDBusConnection> m_bus;
    guint m_registration = 0;
    guint m_owner = 0;
    bool m_owned = false;
    DeferredCalls m_later;
};

} // namespace platform::gtk
