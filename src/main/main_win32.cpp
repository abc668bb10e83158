// The entry point of the 32-bit Windows client.

#include "platform/win32/Win32Platform.h"
#include "shell/Client.h"

#include <exception>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        win32::Win32Platform platform;
        tk::installPlatform(&platform);
        shell::Client client;
        client.Main();
        platform.run();
    } catch (const std::exception&) {
        // The client reports no failure to the agent; a start-up that cannot go on just ends.
        return 1;
    }
    return 0;
}
