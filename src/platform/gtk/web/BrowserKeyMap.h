#pragma once

// Which browser key (BrowserEvents.h) a key press or a scroll of the wheel on a page is: F5 and
// Ctrl+R reload, Ctrl+F finds, Ctrl+plus (with or without Shift, or on the keypad), Ctrl+minus,
// Ctrl+0 and Ctrl+wheel zoom, Ctrl+P prints, Alt+Left and Alt+Right go back and forward.

#include "toolkit/BrowserEvents.h"

#include <gtk/gtk.h>
#include <optional>

namespace platform::gtk {

std::optional<toolkit::BrowserKey> browserKeyOf(const GdkEventKey& event);
// A touchpad scrolls in small steps: they are added up in `travel` (one notch of a wheel is 1),
// and a zoom step is taken for each whole notch.
std::optional<toolkit::BrowserKey> browserKeyOf(const GdkEventScroll& event, double& travel);
// Whether the scroll is one the browser keys take (Ctrl held), zoom step or not.
bool zoomsWithWheel(const GdkEventScroll& event);

} // namespace platform::gtk
