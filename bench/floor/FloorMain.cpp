// The floor of the benchmarks: two WebKitGTK views on the help desk's login page and main
// page, and nothing else; or, with --one-view, a single view that shows both in turn.
//
//     orvanekf-floor [--one-view] LOGIN_URL MAIN_URL MARKER
//
// The login page shows at once in a window of the client's login size. When that page's title
// contains MARKER (the agent has logged in), the window hides and a window of the client's
// console size opens on MAIN_URL, as the client does; the second view is made only then, so
// the start costs one view, as the client's does. With --one-view the login window itself
// takes the console's size and its view goes on to MAIN_URL: the least any program showing
// the console's page can cost.

#include "PageWindow.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The client's login window and console, client areas in pixels at 96 dpi.
constexpr int kLoginWidth = 324;
constexpr int kLoginHeight = 224;
constexpr int kMainWidth = 904;
constexpr int kMainHeight = 560;

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool oneView = argc == 5 && std::string_view(argv[1]) == "--one-view";
    if (argc != (oneView ? 5 : 4)) {
        std::fprintf(stderr, "usage: orvanekf-floor [--one-view] LOGIN_URL MAIN_URL MARKER\n");
        return 2;
    }
    char** urls = argv + (oneView ? 2 : 1);
    const std::string mainUrl = urls[1];
    const std::string marker = urls[2];
    WebKitWebContext* context = webkit_web_context_get_default();

    bench::PageWindow login(context, kLoginWidth, kLoginHeight);
    std::unique_ptr<bench::PageWindow> main;
    bool loggedIn = false;
    login.onTitle([&](const std::string& title) {
        if (loggedIn || title.find(marker) == std::string::npos) {
            return;
        }
        loggedIn = true;
        if (oneView) {
            login.resize(kMainWidth, kMainHeight);
            login.navigate(mainUrl);
            return;
        }
        login.hide();
        main = std::make_unique<bench::PageWindow>(context, kMainWidth, kMainHeight);
        main->show();
        main->navigate(mainUrl);
    });
    login.navigate(urls[0]);
    login.show();
    gtk_main();
    return 0;
}
