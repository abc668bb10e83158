/*
 * Looks at the X session from outside the toolkit and acts on it for the tests. Window searches,
 * sizes and properties come from command-line tools started through run(), whose text the callers
 * parse; the close request goes straight to the X server over GDK's connection. The ids that
 * findWindow() gives are what geometry(), property() and requestClose() take. WindowManager owns
 * the jwm process it started, and TestServer puts paths behind its server's address.
 */
#include "GtkTestSupport.h"

#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <gdk/gdkx.h>
#include <glib.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::gtk::test {

// Blocks until the command ends, so the main loop stands still meanwhile. The exit status is not
// looked at: a command that fails gives whatever it printed, often "".
std::string run(const std::string& command) {
    gchar* argv[] = {const_cast<gchar*>("sh"), const_cast<gchar*>("-c"),
                     const_cast<gchar*>(command.c_str()), nullptr};
    gchar* out = nullptr;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
                      nullptr, nullptr)) {
        return "";
    }
    std::string text = out ? out : "";
    g_free(out);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

WindowManager::~WindowManager() {
    if (m_pid != 0) {
        kill(m_pid, SIGTERM);
        // The child was started with G_SPAWN_DO_NOT_REAP_CHILD, so it would stay a zombie without
        // this wait.
        waitpid(m_pid, nullptr, 0);
    }
}

void WindowManager::end() {
    // Only asks; callers have to poll until the tray is gone.
    run("jwm -exit");
}

void WindowManager::start() {
    gchar* argv[] = {const_cast<gchar*>("jwm"), const_cast<gchar*>("-f"),
                     const_cast<gchar*>(ORVANEKF_JWMRC), nullptr};
    GPid pid = 0;
    if (!g_spawn_async(nullptr, argv, nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDOUT_TO_DEV_NULL |
                                                G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &pid, nullptr)) {
        throw std::runtime_error("cannot start jwm");
    }
    m_pid = pid;
}

// The name lands unescaped in a regular expression inside a shell string, so it must be free of
// characters special to either. With several matches the first id counts.
unsigned long findWindow(const std::string& name) {
    const std::string found = run("xdotool search --onlyvisible --name \"^" + name + "\\$\"");
    return found.empty() ? 0 : std::stoul(found.substr(0, found.find('\n')));
}

// A label that does not turn up leaves its field at 0, so a window that has gone gives an empty
// geometry.
Geometry geometry(unsigned long window) {
    std::istringstream lines(run("xwininfo -id " + std::to_string(window)));
    Geometry g;
    for (std::string line; std::getline(lines, line);) {
        const auto value = [&](const char* label, int& into) {
            const auto at = line.find(label);
            if (at != std::string::npos) {
                into = std::stoi(line.substr(at + std::char_traits<char>::length(label)));
            }
        };
        value("Absolute upper-left X:", g.x);
        value("Absolute upper-left Y:", g.y);
        value("Width:", g.width);
        value("Height:", g.height);
    }
    return g;
}

std::string property(unsigned long window, const std::string& name) {
    return run("xprop -id " + std::to_string(window) + " " + name);
}

void requestClose(unsigned long window) {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // the request comes from a pager or a task bar
    // Window managers listen on the root window with these masks; sent to the window itself, the
    // request would not reach them.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
    XFlush(display);
}

// m_process is declared before m_base, so the port is known here.
TestServer::TestServer() : m_base("http://127.0.0.1:" + std::to_string(m_process.port())) {}

std::string TestServer::url(const std::string& path) const {
    return m_base + path;
}

} // namespace platform::gtk::test
