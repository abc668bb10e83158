/*
 * Gives the support log its path and its timestamp from the environment and the system clock, read
 * anew on each call; neither function creates the folder or the file.
 */
#include "platform/gtk/session/SupportLogPlace.h"

#include <cstdlib>
#include <ctime>
#include <glib.h>

namespace platform::gtk {

std::filesystem::path supportLogFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path folder;
    if (state && *state && std::filesystem::path(state).is_absolute()) {
        folder = state;
    } else {
        // GLib reads $HOME first, and the password database where it is unset.
        folder = std::filesystem::path(g_get_home_dir()) / ".local" / "state";
    }
    return folder / "orvanekf" / "orvanekf.log";
}

platform::common::LocalTime localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, and its offset is in seconds: 19800 becomes 330
    // minutes.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(local.tm_gmtoff / 60)};
}

} // namespace platform::gtk
