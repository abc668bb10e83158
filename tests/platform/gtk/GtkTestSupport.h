#pragma once

// What the GTK platform's own tests share: the contract harness (the platform, its main loop,
// the contract server), the X tools that look at the session from outside as a user's desktop
// would (xdotool, xprop), and a small web server of their own.

#include "ContractHarness.h"
#include "ContractServerProcess.h"
#include "platform/gtk/GtkPlatform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace platform::gtk::test {

using toolkit::test::kPatienceMs;

// Runs a shell command and gives its standard output without the last line break.
std::string run(const std::string& command);

// The X id of the mapped window whose name (WM_NAME) is exactly `name`, 0 when there is none.
unsigned long findWindow(const std::string& name);

struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Where a window is on the screen: its own area, without the window manager's frame.
Geometry geometry(unsigned long window);
// The text xprop gives for one property of a window.
std::string property(unsigned long window, const std::string& name);
// Asks the window manager to close a window (_NET_CLOSE_WINDOW), as its close box does.
void requestClose(unsigned long window);

// The session's window manager, jwm, whose tray is the session's XEmbed tray. end() asks the
// running one to exit (jwm -exit), which leaves the session with no tray at all; start() runs
// one of the test's own with the session's configuration, which the object ends when it goes.
class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    static void end();
    void start();

private:
    int m_pid = 0;
};

// The contract server (tests/contract/contract_server.py, endpoints in ContractHarness.h) in a
// process of its own.
class TestServer {
public:
    TestServer();
    std::string url(const std::string& path) const;

private:
    toolkit::test::ContractServerProcess m_process;
    std::string m_base;
};

class GtkTest : public ::testing::Test {
protected:
    std::unique_ptr<toolkit::test::ContractHarness> harness = toolkit::test::makeHarness();
    platform::gtk::GtkPlatform& platform() {
        return static_cast<platform::gtk::GtkPlatform&>(harness->platform());
    }
};

} // namespace platform::gtk::test
