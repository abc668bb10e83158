#include "platform/gtk/GtkPlatform.h"

#include "platform/common/LogFile.h"
#include "platform/common/WindowSlots.h"
#include "platform/gtk/GtkSystem.h"
#include "platform/gtk/net/CurlLoop.h"
#include "platform/gtk/net/CurlTransfer.h"
#include "platform/gtk/session/ClientBusName.h"
#include "platform/gtk/session/InstanceLock.h"
#include "platform/gtk/session/LocalPath.h"
#include "platform/gtk/session/ProfilePlace.h"
#include "platform/gtk/session/ProgramFolder.h"
#include "platform/gtk/session/SoundPlayer.h"
#include "platform/gtk/session/SupportLogPlace.h"
#include "platform/gtk/tray/DesktopNotifications.h"
#include "platform/gtk/tray/NotificationServerLog.h"
#include "platform/gtk/tray/TrayArea.h"
#include "platform/gtk/ui/AppIcons.h"
#include "platform/gtk/ui/EntryTextBox.h"
#include "platform/gtk/ui/PixbufPictureBox.h"
#include "platform/gtk/ui/PopupMenu.h"
#include "platform/gtk/ui/TopWindow.h"
#include "platform/gtk/web/BrowserView.h"
#include "platform/gtk/web/Downloads.h"
#include "platform/gtk/web/RelatedViews.h"
#include "platform/gtk/web/WebData.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <webkit2/webkit2.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::gtk {

namespace {

std::string joinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

// GTK is started once per process, whatever number of platforms a test makes in turn.
bool startGtkOnce() {
    static const bool started = [] {
        g_set_prgname("Orvanekf");
        gdk_set_program_class("Orvanekf");
        // The login window's place on the screen and its keep-above exist only under X11, so
        // X11 comes first, through Xwayland on a Wayland session; a Wayland session without
        // Xwayland still gets the client, its tray icon as a StatusNotifierItem.
        gdk_set_allowed_backends("x11,wayland");
        // GTK is given no arguments: the command line is the client's alone.
        return gtk_init_check(nullptr, nullptr) == TRUE;
    }();
    return started;
}

// The system and the libraries underneath, at the versions this run found.
std::string platformLine() {
    utsname system{};
    uname(&system);
    return std::string("platform: ") + system.sysname + " " + system.release + " " +
           system.machine + ", GTK " + std::to_string(gtk_get_major_version()) + "." +
           std::to_string(gtk_get_minor_version()) + "." + std::to_string(gtk_get_micro_version()) +
           ", WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
}

// The icon a notification names: "" for the installed desktop entry's own, else the client's
// icon file, for a client that runs from where it was built.
std::string notificationIcon(const std::string& appFolder) {
    const std::string entry = std::string(DesktopNotifications::kDesktopEntry) + ".desktop";
    if (GObjectPtr<GDesktopAppInfo> installed = adopt(g_desktop_app_info_new(entry.c_str()))) {
        return {};
    }
    // The largest of the pictures the windows and the tray use.
    return appFolder + "/normal-48.png";
}

TopWindow& topWindow(toolkit::NativeWindow& owner) {
    // Every native window of this platform is one of its own top-level windows.
    return static_cast<TopWindow&>(owner);
}

} // namespace

GtkPlatform::GtkPlatform(int argc, char** argv)
    : m_appPath(programFolder()), m_commandLine(joinArguments(argc, argv)),
      m_instanceLock(std::make_unique<InstanceLock>()),
      m_system(std::make_unique<GtkSystem>(*this)),
      m_browsers(
          std::make_unique<RelatedViews>([this](const std::string& line) { logEvent(line); })) {}

GtkPlatform::~GtkPlatform() {
    m_clientBusName.reset();
    m_sigterm.reset();
    m_sighup.reset();
    m_downloads.reset();
    m_notificationServerLog.reset();
    m_notifications.reset();
    m_tray.reset();
    m_sound.reset();
    m_curl.reset();
}

toolkit::System& GtkPlatform::system() {
    return *m_system;
}

bool GtkPlatform::prevInstance() {
    const bool elsewhere = m_instanceLock->heldElsewhere();
    claimClientBusName();
    return elsewhere;
}

bool GtkPlatform::otherCopyRuns() const {
    return m_instanceLock->knownHeldElsewhere();
}

void GtkPlatform::claimClientBusName() {
    if (!m_guiStarted || m_clientBusName || !m_instanceLock->heldHere()) {
        return;
    }
    m_clientBusName = std::make_unique<ClientBusName>(
        [this](const std::string& message, const ActivationTokens& tokens) {
            // The message's number in this process, which need not be the sender's.
            const toolkit::UINT msg = m_system->RegisterWindowMessageA(message.c_str());
            if (msg != 0) {
                withActivationToken(tokens, [&] { sendToAllWindows(msg, 0, 0); });
            }
        });
}

std::string GtkPlatform::sharedSettingsFile() {
    return ProfilePlace::kSharedFile;
}

std::string GtkPlatform::settingsFileShown(const std::string& path) {
    return ProfilePlace::forThisUser().toRead(localPath(path));
}

void GtkPlatform::startGui() {
    if (m_guiStarted) {
        return;
    }
    if (!startGtkOnce()) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "Orvanekf: cannot open the X display \"%s\" or the Wayland display \"%s\"\n",
                     display ? display : "", wayland ? wayland : "");
        std::exit(1);
    }
    m_guiStarted = true;
    m_twipsPerPixel = twipsPerPixelFor(gdk_screen_get_resolution(gdk_screen_get_default()));
    m_tray = std::make_unique<TrayArea>(*this);
    m_notifications = std::make_unique<DesktopNotifications>(notificationIcon(m_appPath));
    m_notificationServerLog = std::make_unique<NotificationServerLog>(
        [this](const std::string& line) { logEvent(line); });
    m_sigterm = SourceId(g_unix_signal_add(SIGTERM, &GtkPlatform::onSigterm, this));
    m_sighup = SourceId(g_unix_signal_add(SIGHUP, &GtkPlatform::onSighup, this));
    claimClientBusName();
}

int GtkPlatform::twipsPerPixelFor(double dpi) {
    if (!(dpi > 0)) {
        dpi = 96;
    }
    return std::max(1, static_cast<int>(std::lround(1440.0 / dpi)));
}

float GtkPlatform::twipsPerPixelX() {
    startGui();
    return static_cast<float>(m_twipsPerPixel);
}

float GtkPlatform::twipsPerPixelY() {
    startGui();
    return static_cast<float>(m_twipsPerPixel);
}

std::vector<toolkit::PixelRect> GtkPlatform::workAreas() {
    startGui();
    std::vector<toolkit::PixelRect> areas;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle area;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
        areas.push_back({area.x, area.y, area.width, area.height});
    }
    return areas;
}

AppIcons& GtkPlatform::icons() {
    if (!m_icons) {
        m_icons = std::make_unique<AppIcons>(m_appPath);
    }
    return *m_icons;
}

toolkit::HICON GtkPlatform::icon(toolkit::IconId id) {
    icons();
    return AppIcons::handle(id);
}

TrayArea& GtkPlatform::tray() {
    startGui();
    return *m_tray;
}

DesktopNotifications& GtkPlatform::notifications() {
    startGui();
    return *m_notifications;
}

SoundPlayer& GtkPlatform::sound() {
    if (!m_sound) {
        m_sound = std::make_unique<SoundPlayer>();
    }
    return *m_sound;
}

CurlLoop& GtkPlatform::curl() {
    if (!m_curl) {
        m_curl = std::make_unique<CurlLoop>();
    }
    return *m_curl;
}

std::unique_ptr<toolkit::NativeWindow> GtkPlatform::createWindow(const toolkit::WindowSpec& spec,
                                                                 toolkit::WindowSink& sink) {
    startGui();
    return std::make_unique<TopWindow>(*this, spec, sink);
}

std::unique_ptr<toolkit::NativeMenu>
GtkPlatform::createMenu(toolkit::NativeWindow& owner,
                        const std::vector<toolkit::MenuItemSpec>& items) {
    return std::make_unique<PopupMenu>(owner.handle(), items);
}

std::unique_ptr<toolkit::NativeBrowser>
GtkPlatform::createBrowser(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) {
    if (!m_downloads) {
        m_downloads =
            std::make_unique<Downloads>(sharedWebContext(), notifications(),
                                        [this](const std::string& line) { logEvent(line); });
    }
    return std::make_unique<BrowserView>(*m_browsers, topWindow(owner).clientArea(), bounds);
}

std::unique_ptr<toolkit::NativeTransfer> GtkPlatform::createTransfer(toolkit::NativeWindow&) {
    return std::make_unique<CurlTransfer>(curl());
}

std::unique_ptr<toolkit::NativeTextBox>
GtkPlatform::createTextBox(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) {
    return std::make_unique<EntryTextBox>(topWindow(owner).clientArea(), bounds);
}

std::unique_ptr<toolkit::NativePictureBox>
GtkPlatform::createPictureBox(toolkit::NativeWindow&, const toolkit::PixelRect&) {
    return std::make_unique<PixbufPictureBox>();
}

void GtkPlatform::run() {
    startGui();
    if (m_windows.empty()) {
        return;
    }
    m_runLoop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_runLoop);
    g_main_loop_unref(std::exchange(m_runLoop, nullptr));
}

toolkit::BOOL GtkPlatform::showNotice(toolkit::NoticeKind kind,
                                      toolkit::NOTIFYICONDATAA_V2* balloon) {
    return m_system->balloon(DesktopNotifications::kindOf(kind), balloon);
}

void GtkPlatform::describeTrayIcon(toolkit::HWND hWnd, toolkit::UINT uID, const std::string& utf8) {
    startGui();
    m_tray->describe({hWnd, uID}, utf8);
}

void GtkPlatform::logEvent(const std::string& utf8) {
    if (!m_log) {
        m_log = std::make_unique<platform::common::LogFile>(supportLogFile().string());
        m_log->write(localNow(), platformLine());
    }
    m_log->write(localNow(), utf8);
}

void GtkPlatform::endNow() {
    // No handler, destructor or exit function runs: a settings file or a tray icon stays as
    // it is, exactly as when Windows ends the process. The notifications are the exception:
    // the server shows them, not the client, and they would stay on the screen after it has
    // gone, with a click that does nothing, whether or not the tray icon could be deleted.
    if (m_notifications) {
        m_notifications->closeAll();
    }
#if defined(__SANITIZE_ADDRESS__)
    // Built with AddressSanitizer (the linux-asan preset), whose leak check runs at a normal
    // exit only, which _exit skips: it runs here instead. The windows and everything they
    // hold are still reachable, so what it reports is memory that nothing holds any more.
    __lsan_do_leak_check();
#endif
    _exit(0);
}

TopWindow* GtkPlatform::window(toolkit::HWND hWnd) const {
    const auto it = m_windows.find(hWnd);
    return it == m_windows.end() ? nullptr : it->second;
}

void GtkPlatform::sendToAllWindows(toolkit::UINT msg, toolkit::WPARAM wParam,
                                   toolkit::LPARAM lParam) {
    // Copied first: a handler may create or destroy windows while the message goes round.
    std::vector<toolkit::HWND> handles;
    for (const auto& [hWnd, w] : m_windows) {
        handles.push_back(hWnd);
    }
    for (toolkit::HWND hWnd : handles) {
        platform::common::WindowSlots::send(hWnd, msg, wParam, lParam);
    }
}

void GtkPlatform::windowCreated(TopWindow& window) {
    m_windows[window.handle()] = &window;
}

void GtkPlatform::windowDestroyed(TopWindow& window) {
    m_windows.erase(window.handle());
    if (m_windows.empty() && m_runLoop) {
        g_main_loop_quit(m_runLoop);
    }
}

gboolean GtkPlatform::onSigterm(gpointer self) {
    static_cast<GtkPlatform*>(self)->sessionEnds("SIGTERM");
}

gboolean GtkPlatform::onSighup(gpointer self) {
    static_cast<GtkPlatform*>(self)->sessionEnds("SIGHUP");
}

void GtkPlatform::sessionEnds(const char* signal) {
    logEvent(std::string("signal ") + signal + ": the session ends");
    // Windows asks every top-level window whether the session may end, then tells them that
    // it ends, and then ends the process; a signal gives no choice, so the question's answer
    // is not waited for.
    sendToAllWindows(toolkit::WM_QUERYENDSESSION, 0, 0);
    sendToAllWindows(toolkit::WM_ENDSESSION, 1, 0);
    endNow();
}

} // namespace platform::gtk
