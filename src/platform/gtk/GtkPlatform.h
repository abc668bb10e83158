#pragma once

// The Linux platform: GTK 3 on X11 (or Wayland), WebKitGTK 4.1, libcurl, GStreamer, GDBus, one
// thread.
//
// - GTK starts only when the client first needs the screen (its first window, the screen's
//   scale, the message loop). Power mode (`Orvanekf shutdown`) ends before that, so it starts
//   no GUI toolkit and needs no display. GTK tries its X11 backend first (Xwayland on a Wayland
//   session), since keep-above, placing a window and XEmbed tray icons need it, and Wayland
//   after it; the tray's StatusNotifierItems work on both (TrayArea.h).
// - Every window carries WM_CLASS "Orvanekf"; a tray icon's window is named (WM_NAME)
//   "Orvanekf tray icon".
// - SIGTERM and SIGHUP, the session ending, reach every top-level window as
//   WM_QUERYENDSESSION and then WM_ENDSESSION, as Windows ends a session; the program ends
//   after them if no window ended it.
// - endNow() is _exit(0): nothing is written after it.
// - The copy that holds the instance lock, once its GUI runs, owns the client's name on the
//   session bus (ClientBusName.h), through which a second copy's broadcast reaches its windows.
// - Every browser is a web view of one family (RelatedViews): the login window's and the
//   console's share one WebKit web process, and when that process dies each loads its page
//   again while the rest of the client goes on.

#include "platform/gtk/SourceId.h"
#include "toolkit/Platform.h"

#include <glib.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::gtk {

class AppIcons;
class ClientBusName;
class CurlLoop;
class DesktopNotifications;
class Downloads;
class GtkSystem;
class InstanceLock;
class RelatedViews;
class SoundPlayer;
class TopWindow;
class TrayArea;

class GtkPlatform final : public toolkit::Platform {
public:
    // argv[1..] are the client's command line; GTK never sees them.
    GtkPlatform(int argc, char** argv);
    ~GtkPlatform() override;
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    // --- toolkit::Platform ---------------------------------------------------------------------
    toolkit::System& system() override;
    std::string appPath() override { return m_appPath; }
    bool prevInstance() override;
    std::string commandLine() override { return m_commandLine; }
    std::string sharedSettingsFile() override;
    // The profile functions keep the agent's copy of a file in a folder the agent cannot write
    // themselves (ProfilePlace.h), so the client names the file as it is.
    std::string agentSettingsFile(const std::string& named) override { return named; }
    std::string settingsFileShown(const std::string& path) override;
    float twipsPerPixelX() override;
    float twipsPerPixelY() override;
    std::vector<toolkit::PixelRect> workAreas() override;
    toolkit::HICON icon(toolkit::IconId id) override;
    std::unique_ptr<toolkit::NativeWindow> createWindow(const toolkit::WindowSpec& spec,
                                                        toolkit::WindowSink& sink) override;
    std::unique_ptr<toolkit::NativeMenu>
    createMenu(toolkit::NativeWindow& owner,
               const std::vector<toolkit::MenuItemSpec>& items) override;
    std::unique_ptr<toolkit::NativeBrowser>
    createBrowser(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) override;
    std::unique_ptr<toolkit::NativeTransfer> createTransfer(toolkit::NativeWindow& owner) override;
    std::unique_ptr<toolkit::NativeTextBox>
    createTextBox(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) override;
    std::unique_ptr<toolkit::NativePictureBox>
    createPictureBox(toolkit::NativeWindow& owner, const toolkit::PixelRect& bounds) override;
    // Every kind of notice is a desktop notification of its own.
    bool noticesApart() override { return true; }
    toolkit::BOOL showNotice(toolkit::NoticeKind kind,
                             toolkit::NOTIFYICONDATAA_V2* balloon) override;
    void logEvent(const std::string& utf8) override;
    // Runs the main loop until the last top-level window is gone, as a program of the
    // client's toolkit ends when its last form unloads.
    void describeTrayIcon(toolkit::HWND hWnd, toolkit::UINT uID, const std::string& utf8) override;
    void run() override;
    [[noreturn]] void endNow() override;

    // --- for the platform's own parts -----------------------------------------------------
    // Starts GTK (X11 first, then Wayland) if it has not started; a missing display ends the
    // process with a message, since the client cannot run without one.
    void startGui();
    TopWindow* window(toolkit::HWND hWnd) const;
    // True when prevInstance() found another copy of the client running.
    bool otherCopyRuns() const;
    // The running copy's name on the session bus, while this copy owns it; nullptr otherwise.
    const ClientBusName* clientBusName() const { return m_clientBusName.get(); }
    // Sends a message through every top-level window's slot, in the order they were made.
    void sendToAllWindows(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM lParam);
    void windowCreated(TopWindow& window);
    void windowDestroyed(TopWindow& window);
    AppIcons& icons();
    TrayArea& tray();
    DesktopNotifications& notifications();
    SoundPlayer& sound();
    CurlLoop& curl();

    // The registered message of the taskbar's re-creation; RegisterWindowMessageA gives it for
    // "TaskbarCreated".
    static constexpr toolkit::UINT kTaskbarCreated = 0xC0F1;
    // An integer number of twips per pixel for a screen resolution (dots per inch), so that
    // the client's decoding of the tray's mouse messages from twips stays exact; 96 dpi when
    // the resolution is unknown.
    static int twipsPerPixelFor(double dpi);

private:
    static gboolean onSessionEnd(gpointer self);
    // Takes the running copy's name once the GUI runs and the instance lock is this copy's.
    void claimClientBusName();

    std::string m_appPath;
    std::string m_commandLine;
    std::unique_ptr<InstanceLock> m_instanceLock;
    std::unique_ptr<GtkSystem> m_system;
    // Every browser of the client in one web process; kept until the platform goes, after the
    // windows and their browsers.
    std::unique_ptr<RelatedViews> m_browsers;
    bool m_guiStarted = false;
    int m_twipsPerPixel = 15;
    std::unique_ptr<AppIcons> m_icons;
    std::unique_ptr<CurlLoop> m_curl;
    std::unique_ptr<SoundPlayer> m_sound;
    std::unique_ptr<TrayArea> m_tray;
    std::unique_ptr<DesktopNotifications> m_notifications;
    // The browsers' downloads, from the first browser on; they end before the notifications.
    std::unique_ptr<Downloads> m_downloads;
    std::unique_ptr<ClientBusName> m_clientBusName;
    std::map<toolkit::HWND, TopWindow*> m_windows;
    SourceId m_soundPreparation;
    SourceId m_sigterm;
    SourceId m_sighup;
    GMainLoop* m_runLoop = nullptr; // while run() runs
};

} // namespace platform::gtk
