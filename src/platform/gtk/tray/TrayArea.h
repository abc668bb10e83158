#pragma once

// The notification area as Shell_NotifyIconA sees it: icons keyed by (window, uID), shown
// either as StatusNotifierItems (StatusNotifierItem.h) or as XEmbed icons (StatusIconTray.h),
// never both at once. A desktop whose session bus has a StatusNotifierWatcher with a host gets
// SNI items, since that is what most of today's panels show natively, on Wayland too; any
// other desktop gets XEmbed icons.
//
// - Threads: the UI thread only.
// - When the choice changes (a watcher with a host appears, its watcher or its last host goes,
//   another host registers) or an XEmbed tray appears while XEmbed is chosen, the icons of the
//   side that was shown are dropped and every top-level window is sent the registered
//   "TaskbarCreated" message, as the Windows shell forgets its icons when the taskbar dies
//   and announces the new taskbar: the owner adds its icon again, now on the chosen side.
// - An SNI item is added whenever a watcher with a host is there; the item registers with it
//   asynchronously. An XEmbed icon is refused while there is no XEmbed tray, and so is every
//   icon when neither side can show it: NIM_ADD returns FALSE.
// - An item that fails on the bus (its connection, its name, or the watcher's refusal) makes
//   SNI count as not there until the watch changes: its icons are dropped and the windows are
//   told of a new taskbar, so that the owner adds its icon again on the XEmbed side, or is
//   refused there when there is no XEmbed tray either. An icon that no host shows is never
//   reported as added.

#include "platform/gtk/tray/SniPixmaps.h"
#include "platform/gtk/tray/StatusIconTray.h"
#include "platform/gtk/tray/StatusNotifierItem.h"
#include "platform/gtk/tray/StatusNotifierWatch.h"
#include "platform/gtk/tray/TrayIconKey.h"
#include "toolkit/Records.h"

#include <map>
#include <memory>

namespace platform::gtk {

class GtkPlatform;

class TrayArea {
public:
    explicit TrayArea(GtkPlatform& platform);
    ~TrayArea();
    TrayArea(const TrayArea&) = delete;
    TrayArea& operator=(const TrayArea&) = delete;

    toolkit::BOOL notify(toolkit::DWORD message, const toolkit::NOTIFYICONDATAA_V1& data);
    // The icon's meaning in words, kept for it and handed to its StatusNotifierItem whenever
    // there is one; an XEmbed icon has its tip alone.
    void describe(TrayIconKey key, const std::string& utf8);
    // True while the icons are StatusNotifierItems.
    bool statusNotifierChosen() const { return m_statusNotifier; }
    // True while an XEmbed tray (the X screen's tray selection owner) is there.
    bool xembedTrayPresent() const { return m_statusIcons.hostPresent(); }
    // How many icon handles have been turned into SNI pictures so far.
    std::size_t pixmapConversions() const { return m_pixmaps.conversions(); }

private:
    toolkit::BOOL notifyItem(toolkit::DWORD message, const toolkit::NOTIFYICONDATAA_V1& data);
    void choiceChanged();
    void itemFailed();
    void xembedHostAppeared();
    void announce();

    GtkPlatform& m_platform;
    SniPixmaps m_pixmaps;
    std::map<TrayIconKey, std::unique_ptr<StatusNotifierItem>> m_items;
    std::map<TrayIconKey, std::string> m_descriptions;
    bool m_statusNotifier = false;
    StatusIconTray m_statusIcons;
    StatusNotifierWatch m_watch;
};

} // namespace platform::gtk
