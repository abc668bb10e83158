#pragma once

// Requests to bring a window to the front that desktops honour. A window manager with focus
// stealing prevention (mutter, KWin) refuses a request without a time, or with one older than
// the agent's last input elsewhere; a Wayland compositor honours only a request that carries an
// activation token (xdg-activation). So a request carries, in this order:
// - the activation token of what asked for it, while that is being handled
//   (withActivationToken): a second start's, handed over from its environment
//   (XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID) as a desktop's launcher sets it, or the one a
//   notification server sends with an action;
// - else, on X11, the display server's current time, never 0; on Wayland GDK asks the
//   compositor for a token of its own.
//
// Thread: the UI thread only. The token lasts for the handler it was given to and no longer.

#include <functional>
#include <gtk/gtk.h>
#include <string>

namespace platform::gtk {

// What a program started by a desktop's launcher finds in its environment to hand over.
struct ActivationTokens {
    std::string xdgActivation; // XDG_ACTIVATION_TOKEN, the Wayland token
    std::string startupId;     // DESKTOP_STARTUP_ID, the X11 startup notification id

    bool empty() const { return xdgActivation.empty() && startupId.empty(); }
    static ActivationTokens fromEnvironment();
};

// Runs `handler` with `tokens` as those of every window presented inside it.
void withActivationToken(const ActivationTokens& tokens, const std::function<void()>& handler);

// Shows a window in front with the focus, carrying the token of the moment or the time.
void presentWindow(GtkWindow* window);

} // namespace platform::gtk
