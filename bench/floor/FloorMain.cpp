// The floor of the benchmarks: two WebKitGTK views on the help desk's login page and main
// page, and nothing else.
//
//     orvanekf-floor LOGIN_URL MAIN_URL MARKER
//
// The login page shows at once in a window of the client's login size. When that page's title
// contains MARKER (the agent has logged in), the window hides and a window of the client's
// console size opens on MAIN_URL, as the client does; the second view is made only then, so
// the start costs one view, as the client's does.

#include "PageWindow.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The client's login window and console, client areas in pixels at 96 dpi.
constexpr int kLoginWidth = 324;
constexpr int kLoginHeight = 224;
constexpr int kMainWidth = 904;
constexpr int kMainHeight = 560;

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: orvanekf-floor LOGIN_URL MAIN_URL MARKER\n");
        return 2;
    }
    const std::string mainUrl = argv[2];
    const std::string marker = argv[3];
    WebKitWebContext* context = webkit_web_context_get_default();

    bench::PageWindow login(context, kLoginWidth, kLoginHeight);
    std::unique_ptr<bench::PageWindow> main;
    login.onTitle([&](const std::string& title) {
        if (main || title.find(marker) == std::string::npos) {
            return;
        }
        login.hide();
        main = std::make_unique<bench::PageWindow>(context, kMainWidth, kMainHeight);
        main->show();
        main->navigate(mainUrl);
    });
    login.navigate(argv[1]);
    login.show();
    gtk_main();
    return 0;
}
