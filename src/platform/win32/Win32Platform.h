#pragma once

// The Win32 platform: real windows, the system's WebBrowser control, WinINet, the shell's
// notification area and the system's own calls, for 32-bit Windows.
//
// - OLE is initialised for the user-interface thread while the platform lives: the browsers
//   and the picture loader need it.
// - The constructor asks for the browser's modern document mode for this executable
//   (BrowserEmulation.h) before any browser exists, as the control reads it only once.
// - Keystrokes go to the browser they are meant for first (its TranslateAccelerator), so that
//   Tab, Enter and the clipboard keys work in a page; what it does not use up is dispatched.
// - The two icons come from the executable's resources (ICON 1 normal, ICON 2 alternate),
//   each loaded once at the small and the large size; the toolkit's icon handle is the small
//   one's HICON.
// - endNow() terminates the process on the spot: no destructor, no DLL's detach code, no
//   message runs after it.

#include "Handles.h"
#include "Win32System.h"
#include "Win32Transfer.h"
#include "WinApi.h"

#include <map>
#include <vector>

namespace platform::win32 {

class Win32Browser;

class Win32Platform final : public toolkit::Platform {
public:
    Win32Platform();
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    toolkit::System& system() override { return m_system; }
    std::string appPath() override;
    bool prevInstance() override;
    std::string commandLine() override;
    // In a folder the agent can write (the per-user installer's, a portable copy) the file beside
    // the executable is the agent's own and no other is shared; in one the agent cannot write (a
    // per-machine install) it is the machine's shared file and the agent has one of their own
    // (AgentSettings.h).
    std::string sharedSettingsFile() override { return m_system.agentSettings().sharedFile(); }
    std::string agentSettingsFile(const std::string& named) override {
        return m_system.agentSettings().agentFile(named);
    }
    std::string settingsFileShown(const std::string& path) override { return path; }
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
    // The shell has one balloon per icon.
    bool noticesApart() override { return false; }
    toolkit::BOOL showNotice(toolkit::NoticeKind kind,
                             toolkit::NOTIFYICONDATAA_V2* balloon) override;
    void logEvent(const std::string& utf8) override;
    // The shell reads the icon's tip and nothing else; the first form of the record has no
    // field for more.
    void describeTrayIcon(toolkit::HWND, toolkit::UINT, const std::string&) override {}
    void run() override;
    [[noreturn]] void endNow() override;

    // Dispatches the messages that arrive within the next `ms` milliseconds, then returns: the
    // message loop for a caller that needs it back (a test).
    void pump(DWORD ms);

    // The icon at the size of a window's large icon (Alt+Tab, the taskbar at large sizes).
    HICON largeIcon(toolkit::IconId id);

    // Gives the keyboard focus to the first browser in the window; false when it holds none
    // that could take it.
    bool focusBrowserIn(HWND owner);

    // The window that the agent's click or keystroke being dispatched now is meant for, null
    // while no such message is being dispatched: how a browser tells the agent's click from a
    // page's own navigation.
    HWND inputTarget() const { return m_inputTarget; }

    void browserCreated(Win32Browser& browser);
    void browserDestroyed(Win32Browser& browser);

private:
    struct LoadedIcon {
        UniqueIcon small;
        UniqueIcon large;
    };
    LoadedIcon& loaded(toolkit::IconId id);
    void dispatch(MSG& msg);
    int pixelsPerInch(int axis);

    // OLE is the first thing set up and the last one torn down.
    struct OleSession {
        OleSession();
        ~OleSession();
        HRESULT result;
    } m_ole;
    Win32System m_system;
    std::map<toolkit::IconId, LoadedIcon> m_icons;
    UniqueHandle m_instanceMutex;
    InternetSession m_internet;
    std::vector<Win32Browser*> m_browsers;
    HWND m_inputTarget = nullptr;
};

} // namespace platform::win32
