#pragma once

// The XEmbed notification area: icons keyed by (window, uID), each a GtkStatusIcon, which
// embeds in the desktop's XEmbed system tray. GtkStatusIcon is deprecated, but it is the only
// GTK tray icon that reports raw button presses and double clicks; Debian's AppIndicator library
// gives a menu and nothing else. TrayArea.h says when these icons are used.
//
// A mouse event on an icon reaches its owner window's procedure as the icon's callback message,
// with wParam = uID and lParam = the Windows mouse message, as the shell sends it.
//
// The tray host is watched through its selection (_NET_SYSTEM_TRAY_Sn): when it goes, the icons
// go with it, as the Windows shell forgets its icons when the taskbar dies; when one appears,
// `hostAppeared` runs. There is no XEmbed tray without X11: on another GDK backend no host
// ever appears.

#include "platform/gtk/tray/TrayIconKey.h"
#include "toolkit/Records.h"
#include "toolkit/Types.h"

#include <functional>
#include <gtk/gtk.h>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::gtk {

class GtkPlatform;

class StatusIconTray {
public:
    StatusIconTray(GtkPlatform& platform, std::function<void()> hostAppeared);
    ~StatusIconTray();
    StatusIconTray(const StatusIconTray&) = delete;
    StatusIconTray& operator=(const StatusIconTray&) = delete;

    // A record whose size and window TrayArea has checked.
    toolkit::BOOL notify(toolkit::DWORD message, const toolkit::NOTIFYICONDATAA_V1& data);
    bool hostPresent() const { return m_host != 0; }
    void dropAll();

    // The Windows mouse message for a GDK button event on an icon; nothing for an event the
    // shell does not report (a triple click, a button past the third).
    static std::optional<toolkit::UINT> mouseMessage(GdkEventType type, guint button);

private:
    using Key = TrayIconKey;
    struct Icon {
        StatusIconTray* tray = nullptr;
        Key key;
        toolkit::UINT callbackMessage = 0;
        toolkit::HICON hIcon = 0;
        // The tip last handed to GTK: every blink sends the same tip again, and setting it
        // makes GTK query the pointer's position from the X server, so it is set only when
        // its text changes.
        std::optional<std::string> tip;
        GtkStatusIcon* widget = nullptr;
    };

    void apply(Icon& icon, const toolkit::NOTIFYICONDATAA_V1& data);
    void showImage(Icon& icon, int size);
    void drop(std::unique_ptr<Icon> icon);
    // The X window that owns the tray selection now, 0 for none.
    unsigned long currentHost() const;
    static gboolean onButton(GtkStatusIcon* widget, GdkEventButton* event, gpointer icon);
    static gboolean onSizeChanged(GtkStatusIcon* widget, gint size, gpointer icon);
    static void onHostChange(GtkClipboard* selection, GdkEvent* event, gpointer self);

    GtkPlatform& m_platform;
    std::function<void()> m_hostAppeared;
    std::map<Key, std::unique_ptr<Icon>> m_icons;
    GtkClipboard* m_hostSelection = nullptr; // owned by GTK
    unsigned long m_hostAtom = 0;            // the selection's X atom
    unsigned long m_host = 0;
};

} // namespace platform::gtk
