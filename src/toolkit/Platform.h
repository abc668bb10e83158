#pragma once

// The one object through which the toolkit reaches a platform: the simulated one, GTK or Win32.
//
// Contract:
// - The entry point creates exactly one platform, installs it with installPlatform() before the
//   client runs, and keeps it alive until the process ends. Tests install one per test.
// - Everything runs on the user-interface thread.
// - Native objects made here belong to the caller (the toolkit's portable classes).
// - endNow() stops the process on the spot: no handler, unload step or destructor that writes
//   anything runs after it.

#include "Native.h"
#include "NoticeKind.h"
#include "System.h"
#include "Types.h"

#include <memory>
#include <string>
#include <vector>

namespace toolkit {

class Platform {
public:
    virtual ~Platform() = default;

    virtual System& system() = 0;

    // The executable's folder, without a trailing separator.
    virtual std::string appPath() = 0;
    // True when another copy of the program runs in this user session. Asked once, first.
    virtual bool prevInstance() = 0;
    // The command line without the program's own name, as one text ("" when there is none).
    virtual std::string commandLine() = 0;
    // The settings file shared by every user of the machine, in the client's path form, read for
    // what the user's own file leaves out; "" where the user's file is the only one.
    virtual std::string sharedSettingsFile() = 0;
    // The agent's own settings file for the one the client names beside itself (`named`: the
    // application folder, "\" and the file name), in the client's path form: the file read
    // before the shared one, and the only one the client writes. It is `named` itself unless the
    // platform keeps the agent's file elsewhere because the agent cannot write the application
    // folder (a per-machine install). A file kept elsewhere is made by the profile functions at
    // its first write, from the shared file's content without the sections the client reads from
    // both files in turn ([Server], [Alerts]), so that a later change an administrator makes
    // there still reaches the agent.
    virtual std::string agentSettingsFile(const std::string& named) = 0;
    // The file on this machine that the profile functions read for a path the client names,
    // written as a user of this machine finds it: for telling the user which file to edit.
    virtual std::string settingsFileShown(const std::string& path) = 0;

    virtual float twipsPerPixelX() = 0;
    virtual float twipsPerPixelY() = 0;
    // The monitors' work areas (the screen without task bars), in pixels.
    virtual std::vector<PixelRect> workAreas() = 0;

    // The application's two icons, loaded once by the platform and valid until the process
    // ends, so a caller may hand out the same handle as often as it likes.
    virtual HICON icon(IconId id) = 0;

    virtual std::unique_ptr<NativeWindow> createWindow(const WindowSpec& spec,
                                                       WindowSink& sink) = 0;
    virtual std::unique_ptr<NativeMenu> createMenu(NativeWindow& owner,
                                                   const std::vector<MenuItemSpec>& items) = 0;
    virtual std::unique_ptr<NativeBrowser> createBrowser(NativeWindow& owner,
                                                         const PixelRect& bounds) = 0;
    virtual std::unique_ptr<NativeTransfer> createTransfer(NativeWindow& owner) = 0;
    virtual std::unique_ptr<NativeTextBox> createTextBox(NativeWindow& owner,
                                                         const PixelRect& bounds) = 0;
    virtual std::unique_ptr<NativePictureBox> createPictureBox(NativeWindow& owner,
                                                               const PixelRect& bounds) = 0;

    // True where each kind of notice has a notification of its own (a desktop's notification
    // server), so that one kind never replaces or withdraws another; false where the icon has
    // one balloon (the shell's), which shows one notice at a time.
    virtual bool noticesApart() = 0;
    // Shows, replaces or, with an empty szInfo, withdraws the notice of this kind: the balloon
    // record exactly as Shell_NotifyIconA takes it with NIM_MODIFY. Where notices do not show
    // apart it is that call. FALSE when nothing could show it (no notification area for the
    // icon, no notification server).
    virtual BOOL showNotice(NoticeKind kind, NOTIFYICONDATAA_V2* balloon) = 0;

    // One line of the agent's support log: an event that whoever supports the agent may need
    // (the start, the tray, a duty change, a page that could not load, a refused link, the end).
    // UTF-8, without the time: the platform stamps it with the local time and its offset. The
    // caller puts nothing secret in it (no cookie, query string, form content or visitor's text).
    // A log that cannot be written costs only the line; the call never fails.
    virtual void logEvent(const std::string& utf8) = 0;

    // What the tray icon of (hWnd, uID) means now, in words (UTF-8), for a tray that reads an
    // icon's meaning out apart from its tip, as a StatusNotifierItem host does after each new
    // picture (IconAccessibleDesc). The platform keeps it for the icon, also for an icon not
    // added yet or added again; a tray that reads only the tip (Windows') keeps nothing. The
    // call never fails.
    virtual void describeTrayIcon(HWND hWnd, UINT uID, const std::string& utf8) = 0;

    // Runs the message loop until the program ends.
    virtual void run() = 0;
    [[noreturn]] virtual void endNow() = 0;
};

void installPlatform(Platform* platform);
Platform& platform();
inline System& system() {
    return platform().system();
}

} // namespace toolkit
