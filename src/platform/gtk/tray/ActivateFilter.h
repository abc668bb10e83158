#pragma once

// A StatusNotifierItem has no double click: the host calls Activate instead, and XFCE, Plasma
// and the proxies that turn XEmbed clicks into SNI calls make two Activate calls of one double
// click. The filter lets the first through and swallows a second that follows within the
// double-click time, so one double click opens the console once. A third call starts anew. The
// time is given with each call: the desktop's setting may change while the client runs.

#include <cstdint>
#include <optional>

namespace platform::gtk {

class ActivateFilter {
public:
    // True when an Activate at `nowMicros` (a monotonic clock) is to reach the owner.
    bool accept(std::int64_t nowMicros, std::int64_t doubleClickMicros);

private:
    std::optional<std::int64_t> m_last; // the last call let through, until its pair came
};

} // namespace platform::gtk
