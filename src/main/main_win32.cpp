// The entry point of the 32-bit Windows client.

#include "app/Client.h"
#include "platform/win32/Win32Platform.h"

#include <exception>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        platform::win32::Win32Platform platform;
        toolkit::installPlatform(&platform);
        app::Client client;
        client.Main();
        platform.run();
    } catch (const std::exception&) {
        // The client reports no failure to the agent; a start-up that cannot go on just ends.
        return 1;
    }
    return 0;
}
