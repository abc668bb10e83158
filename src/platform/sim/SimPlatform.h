#pragma once

// The simulated platform: deterministic, in-process, driven by a test.
//
// - Time is virtual (SimClock): timers, page loads and transfers progress only when the test
//   advances the clock.
// - Browsers show scripted page titles per address; the transfer control answers from a
//   scripted responder (body, delay, never finishing, failing). The scripted answer is what the
//   control reports, so the transfer bounds of a real platform are the script's to model: a
//   delay of any length is taken as given.
// - The profile functions work on real files in a temporary application folder.
// - The ANSI code page and the screen's twips per pixel are chosen per test.
// - Every system call and every change of a window is logged in order as a typed event
//   (SimEvent.h), records as the bytes handed over; the shell's notification area is kept as the
//   real one keeps it, its balloons and the windows' requests for attention too. Whether a tray
//   can show icons, whether a balloon needs its icon and whether another running copy answers a
//   broadcast are the test's to choose.
// - "End the program at once" marks the simulation ended and unwinds to the test's entry call
//   (guard(), advance(), send(), ...); nothing runs in the simulation afterwards.

#include "SimClock.h"
#include "SimLog.h"
#include "toolkit/Platform.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform::sim {

class AnsiCodePage;
class SimSystem;
class SimWindow;
class SimMenu;
class SimBrowser;
class SimTransfer;

// Thrown by endNow(); deliberately not a std::exception, so that no error trap of the client
// and no error handling of the toolkit can stop it.
struct ProgramEnded {};

struct HttpAnswer {
    std::string body;
    Millis delayMs = 100;
    bool neverFinishes = false;
    bool executeFails = false; // Execute raises an error and starts nothing
    bool chunkFails = false;   // the first GetChunk of the answer raises an error
    // The status the transfer reports when it ends; TransferOutcome::kTransferFailed for a
    // transfer that got no answer (its body is then dropped, as a real control has none).
    int status = 200;
    // Where a redirect ended; "" means the address asked for answered itself.
    std::string finalUrl = {};
};

struct TrayIcon {
    toolkit::HWND hWnd = 0;
    toolkit::UINT uID = 0;
    toolkit::UINT callbackMessage = 0;
    toolkit::HICON hIcon = 0;
    std::string tip; // the tip as UTF-8, up to its NUL
};

// Where a balloon shows: its icon, and its kind of notice where notices show apart.
using BalloonKey = std::tuple<toolkit::HWND, toolkit::UINT, std::optional<toolkit::NoticeKind>>;

// A balloon (a notification) shown for a tray icon.
struct Balloon {
    toolkit::HWND hWnd = 0;
    toolkit::UINT uID = 0;
    toolkit::UINT callbackMessage = 0;
    std::string title; // as UTF-8, up to its NUL
    std::string text;
};

// A value of the simulated registry: its type and its data as the system keeps them, a string
// as UTF-8 with its NUL (turned into the ANSI code page when it is read).
struct RegistryValue {
    toolkit::DWORD type = toolkit::REG_SZ;
    std::string data;

    static RegistryValue text(const std::string& utf8) { return {toolkit::REG_SZ, utf8 + '\0'}; }
    static RegistryValue number(toolkit::DWORD value);
};

struct Options {
    std::string appPath; // "" makes a fresh temporary folder, removed with the platform
    bool prevInstance = false;
    std::string commandLine;
    float twipsPerPixelX = 15;
    float twipsPerPixelY = 15;
    std::vector<toolkit::PixelRect> workAreas{{0, 0, 1280, 770}};
    int codePage = 936;
};

class SimPlatform final : public toolkit::Platform {
public:
    explicit SimPlatform(Options options = {});
    ~SimPlatform() override;

    // --- what the test drives -------------------------------------------------------------
    // Runs a piece of the program (Main, say); false when it ended the program.
    bool guard(const std::function<void()>& body);
    void advance(Millis ms);
    // Delivers a message through the window's procedure slot, as the system would.
    toolkit::LRESULT send(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam = 0,
                          toolkit::LPARAM lParam = 0);
    // The shell reporting a mouse event on a tray icon to its owner window.
    void trayMouse(toolkit::UINT mouseMessage);
    void clickCloseBox(toolkit::HWND hWnd);
    void minimise(toolkit::HWND hWnd);
    // The taskbar is created anew: every tray icon is gone and every top-level window is sent
    // the registered "TaskbarCreated" message.
    void recreateTaskbar();
    // The agent clicks the balloon that shows for a tray icon: it goes, and the shell reports
    // NIN_BALLOONUSERCLICK through the icon's callback. Nothing when no balloon shows.
    void clickBalloon();
    // Another program sends a registered message to every top-level window (HWND_BROADCAST).
    void broadcast(const std::string& messageName);
    // The window becomes the active one (the client's call, or the user or the window manager
    // chose it): WM_ACTIVATE with WA_ACTIVE goes through its slot when it was not active
    // already. A hidden window is not made active.
    void activate(toolkit::HWND hWnd);

    // Page titles per address; an address without one shows an empty title.
    std::map<std::string, std::string> pageTitles;
    Millis pageLoadMs = 300;
    // Whether a navigation to an address fails, and how: a failure ends the load after the page
    // load time with NavigateError (its url filled in) while the browser keeps what it showed; no
    // answer, or no function, loads the page.
    std::function<std::optional<toolkit::LoadFailure>(const std::string& url)> pageFailure;
    // Answers of the transfer control per request; by default an empty body after 100 ms.
    std::function<HttpAnswer(const std::string& url)> responder;
    // Runs while a popup menu is open: the test may advance the clock and choose an item.
    std::function<void(SimMenu& menu)> onPopup;

    // The machine's shared settings file in the client's path form; "" for none.
    std::string sharedSettings;
    // The agent's own settings file in the client's path form, as a per-machine install on
    // Windows keeps it where the agent cannot write the application folder; "" keeps the file
    // the client names. The first write to it makes it from the shared file's content, without
    // [Server] and [Alerts], as the platforms do.
    std::string agentSettings;

    // The registry: a value under a key of a root (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER). Key
    // paths and value names compare without regard to case, as the system's do; both views of
    // the registry show the same keys, and the access a key was opened with is in the log.
    void setRegistryValue(toolkit::HKEY root, const std::string& key, const std::string& name,
                          RegistryValue value);

    // What the system reports.
    toolkit::DWORD platformId = toolkit::VER_PLATFORM_WIN32_NT;
    std::string computerName = "AGENT-PC";
    toolkit::LUID shutdownPrivilege{0x13, 0};
    bool soundCallFails = false;
    // How far the wall clock (GetLocalTime) runs ahead of the virtual clock: the time the
    // machine slept, which a suspend adds to the one and not to the other, as a monotonic
    // clock keeps still while the machine sleeps.
    Millis wallClockAheadMs = 0;
    // Whether a notification area can show icons: without one every NIM_ADD is refused. A tray
    // that appears later is a taskbar created anew (recreateTaskbar).
    bool trayAvailable = true;
    // Whether a balloon needs its icon, as on Windows; a Linux desktop shows its notification
    // without one.
    bool balloonsNeedTheIcon = true;
    // Where balloons need no icon: whether a notification server is there to show them.
    bool notificationServer = true;
    // Whether each kind of notice shows apart (Platform::noticesApart), as a desktop's
    // notification server shows them; else one balloon per icon, as the shell's.
    bool separateNotices = false;
    // Whether the other copy of the client (Options::prevInstance) answers a message sent to it
    // in time; a hung one lets the call's time-out run out.
    bool otherCopyAnswers = true;

    // --- what the test observes -----------------------------------------------------------
    // The addresses the desktop's programs were given (ShellExecuteA), in order.
    std::vector<std::string> desktopOpened;
    SimClock& clock() { return m_clock; }
    bool ended() const { return m_ended; }
    SimLog& log() { return m_log; }
    // When off, the log takes nothing but what is asked of the simulation after the end (a
    // benchmark turns it off).
    bool logging = true;

    const std::map<std::pair<toolkit::HWND, toolkit::UINT>, TrayIcon>& trayIcons() const {
        return m_tray;
    }
    const std::map<BalloonKey, Balloon>& balloons() const { return m_balloons; }
    // Whether a window's request for attention stands (FlashWindowEx, until FLASHW_STOP).
    bool asksForAttention(toolkit::HWND hWnd) const { return m_flashing.contains(hWnd); }
    // The number RegisterWindowMessageA gives a name; the same for the same name.
    toolkit::UINT registeredMessage(const std::string& name);
    SimWindow* window(toolkit::HWND hWnd) const;
    std::vector<SimWindow*> windows() const;
    SimBrowser* browser(toolkit::HWND owner) const;
    SimTransfer* transfer(toolkit::HWND owner) const;
    int iconLoads() const { return m_iconLoads; }
    // Registry keys opened and not closed yet.
    std::size_t openRegistryKeys() const { return m_openKeys.size(); }
    std::size_t liveNatives() const { return m_liveNatives; }
    const AnsiCodePage& codePage() const { return *m_codePage; }
    // The application folder's file `name` as a path of this machine.
    std::string appFile(const std::string& name) const;

    // --- toolkit::Platform ---------------------------------------------------------------------
    toolkit::System& system() override;
    std::string appPath() override { return m_options.appPath; }
    bool prevInstance() override { return m_options.prevInstance; }
    std::string commandLine() override { return m_options.commandLine; }
    std::string sharedSettingsFile() override { return sharedSettings; }
    std::string agentSettingsFile(const std::string& named) override {
        return agentSettings.empty() ? named : agentSettings;
    }
    std::string settingsFileShown(const std::string& path) override { return path; }
    float twipsPerPixelX() override { return m_options.twipsPerPixelX; }
    float twipsPerPixelY() override { return m_options.twipsPerPixelY; }
    std::vector<toolkit::PixelRect> workAreas() override { return m_options.workAreas; }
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
    bool noticesApart() override { return separateNotices; }
    toolkit::BOOL showNotice(toolkit::NoticeKind kind,
                             toolkit::NOTIFYICONDATAA_V2* balloon) override;
    void logEvent(const std::string& utf8) override { record(LogEvent{utf8}); }
    void describeTrayIcon(toolkit::HWND hWnd, toolkit::UINT uID, const std::string& utf8) override {
        record(TrayIconDescribed{hWnd, uID, utf8});
    }
    void run() override {}
    [[noreturn]] void endNow() override;

    // --- for the simulation's own parts ---------------------------------------------------
    void record(Event event);
    void checkRunning(std::string_view what);
    // The path of this machine for a path in the client's form.
    static std::string localPath(const std::string& clientPath);
    std::map<std::pair<toolkit::HWND, toolkit::UINT>, TrayIcon>& tray() { return m_tray; }
    std::map<BalloonKey, Balloon>& balloonArea() { return m_balloons; }
    std::set<toolkit::HWND>& flashing() { return m_flashing; }
    toolkit::UINT taskbarCreatedMessage() const { return kTaskbarCreated; }
    // The registry's side of RegOpenKeyExA, RegQueryValueExA and RegCloseKey: a handle for an
    // existing key (0 for none), the value of an open key (null for none), and the closing.
    toolkit::HKEY openRegistryKey(toolkit::HKEY root, const std::string& key);
    const RegistryValue* registryValue(toolkit::HKEY key, const std::string& name) const;
    bool closeRegistryKey(toolkit::HKEY key);
    void nativeCreated(toolkit::HWND owner, SimBrowser* browser, SimTransfer* transfer);
    void nativeDestroyed(toolkit::HWND owner, SimBrowser* browser, SimTransfer* transfer);
    void windowCreated(SimWindow& window);
    void windowDestroyed(SimWindow& window);
    toolkit::HWND foreground = 0;

    static constexpr toolkit::UINT kTaskbarCreated = 0xC0F1;

private:
    Options m_options;
    bool m_ownsAppPath = false;
    SimClock m_clock;
    bool m_ended = false;
    SimLog m_log;
    std::unique_ptr<AnsiCodePage> m_codePage;
    std::unique_ptr<SimSystem> m_system;
    std::map<std::pair<toolkit::HWND, toolkit::UINT>, TrayIcon> m_tray;
    std::map<BalloonKey, Balloon> m_balloons;
    std::set<toolkit::HWND> m_flashing;
    std::map<std::string, toolkit::UINT> m_messages;
    std::map<toolkit::HWND, SimWindow*> m_windows;
    std::map<toolkit::HWND, SimBrowser*> m_browsers;
    std::map<toolkit::HWND, SimTransfer*> m_transfers;
    std::map<toolkit::IconId, toolkit::HICON> m_icons;
    int m_iconLoads = 0;
    // Keys by their root and lower-cased path, then values by lower-cased name.
    std::map<std::pair<toolkit::HKEY, std::string>, std::map<std::string, RegistryValue>>
        m_registry;
    std::map<toolkit::HKEY, std::pair<toolkit::HKEY, std::string>> m_openKeys;
    toolkit::HKEY m_nextKey = 0x5000;
    std::size_t m_liveNatives = 0;
};

} // namespace platform::sim
