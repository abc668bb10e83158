// The contract suite's harness for the GTK platform: the real main loop in real time, under the
// desktop session that tests/support/x-session.sh gives each test, and the contract HTTP
// server on loopback.

#include "ContractHarness.h"
#include "ContractServerProcess.h"
#include "platform/common/WindowSlots.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/ui/TopWindow.h"
#include "platform/gtk/web/BrowserView.h"
#include "toolkit/Form.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace toolkit::test {

namespace {

// contract_server.py, started at the first test that asks for it and stopped when the test
// process ends.
class ContractServer {
public:
    static std::string base() {
        return "http://127.0.0.1:" + std::to_string(instance().port()) + "/";
    }
    static std::string tlsBase() {
        return "https://127.0.0.1:" + std::to_string(instance().tlsPort()) + "/";
    }

private:
    static ContractServerProcess& instance() {
        static ContractServerProcess server;
        return server;
    }
};

// A loopback port that is bound but does not listen, so a connection to it is refused at once
// for as long as the harness lives.
class RefusingPort {
public:
    RefusingPort() : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot reserve a loopback port");
        }
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = 0;
};

// A stand-in for the desktop's programs for http, https and mailto addresses, registered in the
// test's own XDG folders (tests/support/x-session.sh gives each test fresh ones): a desktop file
// whose program appends the address it is given to a file, one a line.
class DesktopStandIn {
public:
    DesktopStandIn() {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (!data || !config) {
            throw std::runtime_error("the test's session names no XDG folders");
        }
        const std::filesystem::path applications = std::filesystem::path(data) / "applications";
        std::filesystem::create_directories(applications);
        std::filesystem::create_directories(config);
        m_record = std::filesystem::path(data) / "orvanekf-desktop-opened";
        std::filesystem::remove(m_record);
        const std::filesystem::path script = std::filesystem::path(data) / "orvanekf-open.sh";
        std::ofstream(script) << "printf '%s\\n' \"$1\" >> '" << m_record.string() << "'\n";
        std::ofstream(applications / "orvanekf-standin.desktop")
            << "[Desktop Entry]\nType=Application\nName=Stand-in\nNoDisplay=true\n"
            << "Exec=/bin/sh " << script.string() << " %u\n"
            << "MimeType=x-scheme-handler/http;x-scheme-handler/https;"
               "x-scheme-handler/mailto;\n";
        std::ofstream(std::filesystem::path(config) / "mimeapps.list")
            << "[Default Applications]\n"
            << "x-scheme-handler/http=orvanekf-standin.desktop\n"
            << "x-scheme-handler/https=orvanekf-standin.desktop\n"
            << "x-scheme-handler/mailto=orvanekf-standin.desktop\n";
    }

    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    std::filesystem::path m_record;
};

struct Posted {
    toolkit::HWND hWnd;
    toolkit::UINT msg;
    toolkit::WPARAM wParam;
    toolkit::LPARAM lParam;
};

char g_programName[] = "orvanekf_test_contract_gtk";
char* g_argv[] = {g_programName, nullptr};

class GtkHarness final : public ContractHarness {
public:
    GtkHarness() : m_platform(1, g_argv) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanekf-gtk-XXXXXX");
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        m_folder = pattern;
        toolkit::installPlatform(&m_platform);
    }

    ~GtkHarness() override {
        for (GSource* source : m_posted) {
            g_source_destroy(source);
            g_source_unref(source);
        }
        toolkit::installPlatform(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    toolkit::Platform& platform() override { return m_platform; }

    void pump(int ms) override {
        bool due = false;
        g_timeout_add(static_cast<guint>(ms), &GtkHarness::onDue, &due);
        while (!due) {
            g_main_context_iteration(nullptr, TRUE);
        }
    }

    std::string httpBase() override { return ContractServer::base(); }
    std::string untrustedHttpsBase() override { return ContractServer::tlsBase(); }
    std::string refusedUrl() override {
        return "http://127.0.0.1:" + std::to_string(m_refusing.port()) + "/";
    }

    void post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
              toolkit::LPARAM lParam) override {
        GSource* source = g_idle_source_new();
        g_source_set_callback(source, &GtkHarness::onPosted, new Posted{hWnd, msg, wParam, lParam},
                              [](gpointer data) { delete static_cast<Posted*>(data); });
        g_source_attach(source, nullptr);
        m_posted.push_back(source);
    }

    Geometry geometry(toolkit::Form& form, toolkit::WebBrowser& browser) override {
        auto& window = dynamic_cast<platform::gtk::TopWindow&>(form.native());
        GtkWidget* view = dynamic_cast<platform::gtk::BrowserView&>(browser.native()).widget();
        // What GTK gave the widgets at its last layout, after the window manager's answer.
        GtkAllocation area{};
        gtk_widget_get_allocation(GTK_WIDGET(window.clientArea()), &area);
        GtkAllocation placed{};
        gtk_widget_get_allocation(view, &placed);
        toolkit::PixelRect frame;
        GdkWindow* outer = gtk_widget_get_window(gtk_widget_get_toplevel(view));
        if (outer && gdk_window_is_visible(outer)) {
            GdkRectangle extents{};
            gdk_window_get_frame_extents(outer, &extents);
            frame = {extents.x, extents.y, extents.width, extents.height};
        }
        return {frame, area.width, area.height, {placed.x, placed.y, placed.width, placed.height}};
    }
    std::string folder() override { return m_folder; }
    std::vector<std::string> desktopOpened() override { return m_desktop.opened(); }
    // The contract's session has no notification server, and without one the GTK platform's
    // balloon returns 0 (tests/platform/gtk has the balloon against a server of its own).
    bool notificationCallsArePlaceholders() override { return true; }

private:
    static gboolean onDue(gpointer due) {
        *static_cast<bool*>(due) = true;
        return G_SOURCE_REMOVE;
    }

    static gboolean onPosted(gpointer data) {
        const Posted posted = *static_cast<Posted*>(data);
        platform::common::WindowSlots::send(posted.hWnd, posted.msg, posted.wParam, posted.lParam);
        return G_SOURCE_REMOVE;
    }

    platform::gtk::GtkPlatform m_platform;
    RefusingPort m_refusing;
    DesktopStandIn m_desktop;
    std::string m_folder;
    // Messages posted and perhaps not yet delivered; those left over are dropped with the
    // harness, as a test's windows are gone by then.
    std::vector<GSource*> m_posted;
};

} // namespace

std::unique_ptr<ContractHarness> makeHarness() {
    return std::make_unique<GtkHarness>();
}

} // namespace toolkit::test
