#pragma once

#include <cstdint>

namespace watch {

// The alert state of the login window; zero when the window's instance is created.
struct AlertState {
    // 1 once the sound has played for the current alert.
    std::int16_t noplay = 0;
    // The greatest answer length seen since the login window loaded; never lowered.
    std::int16_t smlan = 0;
    // Which icon the next blink step shows: 1 the alternate icon, any other value the normal.
    std::int16_t blinkphase = 0;
};

} // namespace watch
