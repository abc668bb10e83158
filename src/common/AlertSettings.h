#pragma once

// The alert's settings, section "Alerts" of the settings file, which the client only reads:
//   Notify=0   no desktop notification (default 1)
//   Sound=0    no chime (default 1); the blinking and the notification stay
//   Repeat=N   while something still waits, the chime and the notification again N seconds
//              after the last one; 0 (the default) for never, and fewer than 10 count as 10
// Each key comes from the user's settings file, then from the one shared by all users of the
// machine, as the help desk's address does, unless a policy sets it; a value that is not one of
// these is the default.

#include "Policies.h"

#include <string>
#include <string_view>

namespace common {

inline constexpr const char* kAlertsSection = "Alerts";
// The shortest repeat, so that a typing slip cannot turn the chime into a drone.
inline constexpr unsigned kMinRepeatSeconds = 10;
// The longest repeat that a value may name: a day.
inline constexpr unsigned kMaxRepeatSeconds = 24 * 60 * 60;

struct AlertSettings {
    bool notify = true;
    bool sound = true;
    unsigned repeatSeconds = 0; // 0: no repeat

    bool operator==(const AlertSettings&) const = default;
};

// "0" is off, "1" on; anything else is `fallback`. Spaces around the value do not count.
bool switchValue(std::string_view text, bool fallback);
// A whole number of seconds from 0 to kMaxRepeatSeconds, at least kMinRepeatSeconds unless 0;
// anything else is 0.
unsigned repeatValue(std::string_view text);

// A key set by policy (Policies.h) takes the policy's value, whatever the files say.
AlertSettings ReadAlertSettings(const std::string& userFile, const std::string& sharedFile,
                                const Policies& policies = Policies());

} // namespace common
