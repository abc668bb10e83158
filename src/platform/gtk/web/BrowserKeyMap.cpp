/*
 * Translates GTK key presses and wheel events into the toolkit's browser commands, giving nullopt
 * for events that match none. Both paths mask the event state with kModifiers first, so lock keys
 * don't spoil a match. Key lookup is stateless, while wheel lookup accumulates smooth scrolling in
 * a value the caller must keep between events.
 */
#include "platform/gtk/web/BrowserKeyMap.h"

namespace platform::gtk {

namespace {

// The modifiers that make a key another key; Num Lock and Caps Lock do not.
constexpr guint kModifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;

} // namespace

std::optional<toolkit::BrowserKey> browserKeyOf(const GdkEventKey& event) {
    using toolkit::BrowserKey;
    const guint modifiers = event.state & kModifiers;
    // Caps Lock makes the keyval upper-case, so R is folded to r to match the cases below.
    const guint key = gdk_keyval_to_lower(event.keyval);
    if (modifiers == 0 && key == GDK_KEY_F5) {
        return BrowserKey::Reload;
    }
    if (modifiers == GDK_MOD1_MASK) {
        if (key == GDK_KEY_Left || key == GDK_KEY_KP_Left) {
            return BrowserKey::Back;
        }
        if (key == GDK_KEY_Right || key == GDK_KEY_KP_Right) {
            return BrowserKey::Forward;
        }
        return std::nullopt;
    }
    // Ctrl+plus is Ctrl+Shift+= on most layouts, and the key under it says "=".
    if ((modifiers & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK &&
        (key == GDK_KEY_plus || key == GDK_KEY_equal || key == GDK_KEY_KP_Add)) {
        return BrowserKey::ZoomIn;
    }
    // From here Ctrl must stand alone: Ctrl+Shift+R, for instance, is not a reload.
    if (modifiers != GDK_CONTROL_MASK) {
        return std::nullopt;
    }
    switch (key) {
    case GDK_KEY_r:
        return BrowserKey::Reload;
    case GDK_KEY_f:
        return BrowserKey::Find;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
        return BrowserKey::ZoomOut;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
        return BrowserKey::ZoomNormal;
    case GDK_KEY_p:
        return BrowserKey::Print;
    default:
        return std::nullopt;
    }
}

bool zoomsWithWheel(const GdkEventScroll& event) {
    return (event.state & kModifiers) == GDK_CONTROL_MASK;
}

// Without Ctrl, travel stays untouched. Smooth deltas of 0.4, 0.4 and 0.4 reach 1.2, zoom out once
// and restart from 0, dropping the excess.
std::optional<toolkit::BrowserKey> browserKeyOf(const GdkEventScroll& event, double& travel) {
    if (!zoomsWithWheel(event)) {
        return std::nullopt;
    }
    if (event.direction == GDK_SCROLL_UP) {
        // A notch is a full step, so it replaces any remainder: added to 0.6, it would give -0.4
        // and no zoom.
        travel = -1;
    } else if (event.direction == GDK_SCROLL_DOWN) {
        travel = 1;
    } else if (event.direction == GDK_SCROLL_SMOOTH) {
        travel += event.delta_y;
    }
    if (travel <= -1) {
        travel = 0;
        return toolkit::BrowserKey::ZoomIn;
    }
    if (travel >= 1) {
        travel = 0;
        return toolkit::BrowserKey::ZoomOut;
    }
    return std::nullopt;
}

} // namespace platform::gtk
