#pragma once

// The application object and the screen, as the client's code names them.

#include "Platform.h"

#include <cstdlib>
#include <string>

namespace toolkit {

struct App {
    // The executable's folder, without a trailing separator.
    static std::string path() { return platform().appPath(); }
    static std::string title() { return "Orvanekf"; }
    static bool prevInstance() { return platform().prevInstance(); }
    // The command-line arguments as one text, without the program's own name.
    static std::string commandLine() { return platform().commandLine(); }
    // Ends the program at once.
    [[noreturn]] static void endNow() {
        platform().endNow();
        // A virtual call is not known not to return; a platform that did would be broken.
        std::abort();
    }
};

struct Screen {
    static float TwipsPerPixelX() { return platform().twipsPerPixelX(); }
};

} // namespace toolkit
