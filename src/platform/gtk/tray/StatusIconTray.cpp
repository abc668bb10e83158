// GtkStatusIcon is deprecated since GTK 3.14 and stays the only tray icon with raw clicks (see
// StatusIconTray.h); this file is the one place that uses it.
#define GDK_DISABLE_DEPRECATION_WARNINGS

#include "platform/gtk/tray/StatusIconTray.h"

#include "platform/common/WindowSlots.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/session/AnsiText.h"
#include "platform/gtk/ui/AppIcons.h"

#include <cstring>
#include <gdk/gdkx.h>

namespace platform::gtk {

namespace {

// Until the tray has told an icon its size, it is shown at the size of a small icon.
constexpr int kDefaultTraySize = 24;
// The icon's name for screen readers, and its window's WM_NAME.
constexpr const char* kTrayIconTitle = "Orvanekf tray icon";

struct ButtonMessages {
    toolkit::UINT press;
    toolkit::UINT release;
    toolkit::UINT doubleClick;
};
// Left, middle and right button, as GDK numbers them.
constexpr ButtonMessages kButtons[] = {
    {toolkit::WM_LBUTTONDOWN, toolkit::WM_LBUTTONUP, toolkit::WM_LBUTTONDBLCLK},
    {0x0207, 0x0208, 0x0209}, // WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK
    {toolkit::WM_RBUTTONDOWN, toolkit::WM_RBUTTONUP, 0x0206}, // WM_RBUTTONDBLCLK
};

} // namespace

StatusIconTray::StatusIconTray(GtkPlatform& platform, std::function<void()> hostAppeared)
    : m_platform(platform), m_hostAppeared(std::move(hostAppeared)) {
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    GdkScreen* screen = gdk_display_get_default_screen(display);
    const std::string selection =
        "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
    // A GtkClipboard reports every change of its selection's owner (through XFixes), whoever
    // owns it; the tray host is the owner of this one.
    m_hostSelection =
        gtk_clipboard_get_for_display(display, gdk_atom_intern(selection.c_str(), FALSE));
    m_hostAtom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
    g_signal_connect(m_hostSelection, "owner-change", G_CALLBACK(&StatusIconTray::onHostChange),
                     this);
    m_host = currentHost();
}

StatusIconTray::~StatusIconTray() {
    g_signal_handlers_disconnect_by_data(m_hostSelection, this);
    dropAll();
}

unsigned long StatusIconTray::currentHost() const {
    return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), m_hostAtom);
}

std::optional<toolkit::UINT> StatusIconTray::mouseMessage(GdkEventType type, guint button) {
    if (button < 1 || button > 3) {
        return std::nullopt;
    }
    const ButtonMessages& messages = kButtons[button - 1];
    switch (type) {
    case GDK_BUTTON_PRESS:
        return messages.press;
    case GDK_BUTTON_RELEASE:
        return messages.release;
    case GDK_2BUTTON_PRESS:
        return messages.doubleClick;
    default:
        return std::nullopt;
    }
}

toolkit::BOOL StatusIconTray::notify(toolkit::DWORD message,
                                     const toolkit::NOTIFYICONDATAA_V1& data) {
    const Key key{data.hWnd, data.uID};
    const auto it = m_icons.find(key);
    switch (message) {
    case toolkit::NIM_ADD: {
        // The shell refuses an icon while there is no taskbar; the owner adds it again when
        // it hears of the new one.
        if (it != m_icons.end() || !hostPresent()) {
            return 0;
        }
        auto icon = std::make_unique<Icon>();
        icon->tray = this;
        icon->key = key;
        // Made visible, with its first picture: a status icon that is shown only after it was
        // made (or renamed, for a WM_CLASS of its own) trips an assertion in GTK's embedding
        // code on the first configure from the tray.
        GdkPixbuf* image = (data.uFlags & toolkit::NIF_ICON)
                               ? m_platform.icons().imageFor(data.hIcon, kDefaultTraySize)
                               : nullptr;
        icon->widget =
            image ? GTK_STATUS_ICON(g_object_new(GTK_TYPE_STATUS_ICON, "pixbuf", image, nullptr))
                  : gtk_status_icon_new();
        gtk_status_icon_set_title(icon->widget, kTrayIconTitle);
        g_signal_connect(icon->widget, "button-press-event", G_CALLBACK(&StatusIconTray::onButton),
                         icon.get());
        g_signal_connect(icon->widget, "button-release-event",
                         G_CALLBACK(&StatusIconTray::onButton), icon.get());
        g_signal_connect(icon->widget, "size-changed", G_CALLBACK(&StatusIconTray::onSizeChanged),
                         icon.get());
        apply(*icon, data);
        m_icons.emplace(key, std::move(icon));
        return 1;
    }
    case toolkit::NIM_MODIFY:
        if (it == m_icons.end()) {
            return 0;
        }
        apply(*it->second, data);
        return 1;
    case toolkit::NIM_DELETE: {
        if (it == m_icons.end()) {
            return 0;
        }
        std::unique_ptr<Icon> icon = std::move(it->second);
        m_icons.erase(it);
        drop(std::move(icon));
        return 1;
    }
    default:
        return 0;
    }
}

void StatusIconTray::apply(Icon& icon, const toolkit::NOTIFYICONDATAA_V1& data) {
    if (data.uFlags & toolkit::NIF_MESSAGE) {
        icon.callbackMessage = data.uCallbackMessage;
    }
    if (data.uFlags & toolkit::NIF_ICON) {
        icon.hIcon = data.hIcon;
        const int size = gtk_status_icon_get_size(icon.widget);
        showImage(icon, size > 0 ? size : kDefaultTraySize);
    }
    if (data.uFlags & toolkit::NIF_TIP) {
        const std::string tip =
            wellFormedUtf8(std::string_view(data.szTip, strnlen(data.szTip, sizeof data.szTip)));
        if (tip != icon.tip) {
            gtk_status_icon_set_tooltip_text(icon.widget, tip.c_str());
            icon.tip = tip;
        }
    }
}

void StatusIconTray::showImage(Icon& icon, int size) {
    if (GdkPixbuf* image = m_platform.icons().imageFor(icon.hIcon, size)) {
        gtk_status_icon_set_from_pixbuf(icon.widget, image);
    }
}

void StatusIconTray::drop(std::unique_ptr<Icon> icon) {
    // The icon may be dropped from inside its own button handler; GTK keeps the widget alive
    // until that emission ends, and with its handlers gone nothing reaches `icon` again.
    g_signal_handlers_disconnect_by_data(icon->widget, icon.get());
    gtk_status_icon_set_visible(icon->widget, FALSE);
    g_object_unref(icon->widget);
}

void StatusIconTray::dropAll() {
    auto icons = std::move(m_icons);
    m_icons.clear();
    for (auto& [key, icon] : icons) {
        drop(std::move(icon));
    }
}

gboolean StatusIconTray::onButton(GtkStatusIcon* widget, GdkEventButton* event, gpointer data) {
    const auto* icon = static_cast<const Icon*>(data);
    const std::optional<toolkit::UINT> mouse = mouseMessage(event->type, event->button);
    if (!mouse) {
        return TRUE;
    }
    // The owner may delete the icon or end the program in its handler.
    StatusIconTray* tray = icon->tray;
    const Key key = icon->key;
    const toolkit::UINT callback = icon->callbackMessage;
    if (callback == 0) {
        return TRUE;
    }
    // The tip stays away while the owner handles the click, as the shell's does: a popup menu
    // opened here would otherwise have the tip shown over it.
    gtk_status_icon_set_has_tooltip(widget, FALSE);
    platform::common::WindowSlots::send(key.hWnd, callback, key.uID,
                                        static_cast<toolkit::LPARAM>(*mouse));
    const auto still = tray->m_icons.find(key);
    if (still != tray->m_icons.end() && still->second->widget == widget) {
        gtk_status_icon_set_has_tooltip(widget, TRUE);
    }
    return TRUE;
}

gboolean StatusIconTray::onSizeChanged(GtkStatusIcon*, gint size, gpointer data) {
    auto* icon = static_cast<Icon*>(data);
    icon->tray->showImage(*icon, size);
    return TRUE;
}

void StatusIconTray::onHostChange(GtkClipboard*, GdkEvent*, gpointer self) {
    auto* tray = static_cast<StatusIconTray*>(self);
    const unsigned long host = tray->currentHost();
    if (host == tray->m_host) {
        return;
    }
    const bool hadHost = tray->m_host != 0;
    tray->m_host = host;
    if (hadHost) {
        tray->dropAll();
    }
    if (host != 0) {
        tray->m_hostAppeared();
    }
}

} // namespace platform::gtk
