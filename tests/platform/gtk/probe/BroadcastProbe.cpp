// A copy of the client that broadcasts and ends, as a second start does, for the GTK tests: it
// asks the instance lock as the start-up sequence does, broadcasts a registered message with a
// time-out, and writes whether it found another copy and what SendMessageTimeoutA returned.
//
// Usage: orvanekf-broadcast-probe MESSAGE-NAME TIMEOUT-MS
// Output: "second 1" (or "first 0", ...), one line.

#include "platform/gtk/GtkPlatform.h"
#include "toolkit/System.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanekf-broadcast-probe MESSAGE-NAME TIMEOUT-MS\n");
        return 2;
    }
    platform::gtk::GtkPlatform platform(1, argv);
    const bool second = platform.prevInstance();
    toolkit::System& system = platform.system();
    const toolkit::UINT message = system.RegisterWindowMessageA(argv[1]);
    toolkit::DWORD_PTR result = 0;
    const toolkit::LRESULT sent = system.SendMessageTimeoutA(
        toolkit::HWND_BROADCAST, message, 0, 0, toolkit::SMTO_ABORTIFHUNG,
        static_cast<toolkit::UINT>(std::strtoul(argv[2], nullptr, 10)), &result);
    std::printf("%s %ld\n", second ? "second" : "first", static_cast<long>(sent));
    return 0;
}
