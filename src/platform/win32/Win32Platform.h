#pragma once

// The Win32 platform: real windows, the system's WebBrowser control, WinINet, the shell's
// notification area and the system's own calls, for 32-bit Windows.
//
// - OLE is initialised for the user-interface thread while the platform lives: the browsers
//   and the picture loader need it.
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

namespace win32 {

class Win32Browser;

class Win32Platform final : public tk::Platform {
public:
    Win32Platform();
    ~Win32Platform() override;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    tk::System& system() override { return m_system; }
    std::string appPath() override;
    bool prevInstance() override;
    std::string commandLine() override;
    float twipsPerPixelX() override;
    float twipsPerPixelY() override;
    std::vector<tk::PixelRect> workAreas() override;
    tk::HICON icon(tk::IconId id) override;
    std::unique_ptr<tk::NativeWindow> createWindow(const tk::WindowSpec& spec,
                                                   tk::WindowSink& sink) override;
    std::unique_ptr<tk::NativeMenu> createMenu(tk::NativeWindow& owner,
                                               const std::vector<tk::MenuItemSpec>& items) override;
    std::unique_ptr<tk::NativeBrowser> createBrowser(tk::NativeWindow& owner,
                                                     const tk::PixelRect& bounds) override;
    std::unique_ptr<tk::NativeTransfer> createTransfer(tk::NativeWindow& owner) override;
    std::unique_ptr<tk::NativeTextBox> createTextBox(tk::NativeWindow& owner,
                                                     const tk::PixelRect& bounds) override;
    std::unique_ptr<tk::NativePictureBox> createPictureBox(tk::NativeWindow& owner,
                                                           const tk::PixelRect& bounds) override;
    void run() override;
    [[noreturn]] void endNow() override;

    // Dispatches the messages that arrive within the next `ms` milliseconds, then returns: the
    // message loop for a caller that needs it back (a test).
    void pump(DWORD ms);

    // The icon at the size of a window's large icon (Alt+Tab, the taskbar at large sizes).
    HICON largeIcon(tk::IconId id);

    void browserCreated(Win32Browser& browser);
    void browserDestroyed(Win32Browser& browser);

private:
    struct LoadedIcon {
        UniqueIcon small;
        UniqueIcon large;
    };
    LoadedIcon& loaded(tk::IconId id);
    void dispatch(MSG& msg);
    int pixelsPerInch(int axis);

    // OLE is the first thing set up and the last one torn down.
    struct OleSession {
        OleSession();
        ~OleSession();
        HRESULT result;
    } m_ole;
    Win32System m_system;
    std::map<tk::IconId, LoadedIcon> m_icons;
    UniqueHandle m_instanceMutex;
    InternetSession m_internet;
    std::vector<Win32Browser*> m_browsers;
};

} // namespace win32
