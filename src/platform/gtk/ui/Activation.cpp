#include "platform/gtk/ui/Activation.h"

#include <cstdlib>
#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace platform::gtk {

namespace {

// The tokens of the handler that runs now; empty outside one.
ActivationTokens g_current;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A startup id of the form "..._TIME<timestamp>" carries the X server time of the launch.
guint32 timeOf(const std::string& startupId) {
    const std::size_t at = startupId.rfind("_TIME");
    if (at == std::string::npos) {
        return GDK_CURRENT_TIME;
    }
    return static_cast<guint32>(std::strtoul(startupId.c_str() + at + 5, nullptr, 10));
}

} // namespace

ActivationTokens ActivationTokens::fromEnvironment() {
    return {environment("XDG_ACTIVATION_TOKEN"), environment("DESKTOP_STARTUP_ID")};
}

void withActivationToken(const ActivationTokens& tokens, const std::function<void()>& handler) {
    const ActivationTokens outer = g_current;
    g_current = tokens;
    handler();
    g_current = outer;
}

void presentWindow(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        // GDK hands the token to the compositor with the next focus request, and without one
        // asks the compositor for a token of its own.
        const std::string& token =
            !g_current.xdgActivation.empty() ? g_current.xdgActivation : g_current.startupId;
        if (!token.empty()) {
            gdk_wayland_display_set_startup_notification_id(display, token.c_str());
        }
        gtk_window_present(window);
        return;
    }
#endif
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
    if (!GDK_IS_X11_DISPLAY(display) || !gdkWindow) {
        gtk_window_present(window);
        return;
    }
    const std::string& startupId =
        !g_current.startupId.empty() ? g_current.startupId : g_current.xdgActivation;
    guint32 time = GDK_CURRENT_TIME;
    if (!startupId.empty()) {
        // The window manager matches the id with the launch it saw, whose time it knows.
        gtk_window_set_startup_id(window, startupId.c_str());
        time = timeOf(startupId);
    }
    // GTK's own default is the last input this client saw, which is 0 for a client the agent
    // has not touched yet; mutter refuses a request with time 0 as a buggy client's.
    if (time == GDK_CURRENT_TIME) {
        time = gdk_x11_get_server_time(gdkWindow);
    }
    gtk_window_present_with_time(window, time);
}

} // namespace platform::gtk
