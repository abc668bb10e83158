// A command-line front for requestSessionEnd, so that the login-manager client can be tested on
// its own: `orvanekf-login1-probe FLAGS` hands the decimal ExitWindowsEx flags over and exits
// with 0 when the login manager accepted the request, 1 when it did not and 2 on a bad command
// line. Like the client's power mode it prints nothing.

#include "LoginManager.h"

#include <charconv>
#include <cstdint>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const char* text = argv[1];
    const char* end = text + std::strlen(text);
    std::uint32_t flags = 0;
    const auto [stop, error] = std::from_chars(text, end, flags);
    if (error != std::errc{} || stop != end || stop == text) {
        return 2;
    }
    return platform::gtk::requestSessionEnd(flags) ? 0 : 1;
}
