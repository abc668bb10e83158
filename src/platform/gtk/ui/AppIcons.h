#pragma once

// The application's two icons, read once from the application folder ("normal-N.png" and
// "alternate-N.png" for N = 16, 24, 32, 48) and kept until the process ends. An HICON is a small
// fixed number naming one of them; the pictures behind it never change, so the client may hand
// the same handle out as often as it likes.

#include "platform/gtk/GObjectPtr.h"
#include "toolkit/Native.h"
#include "toolkit/Types.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string>
#include <vector>

namespace platform::gtk {

class AppIcons {
public:
    explicit AppIcons(const std::string& folder);

    static toolkit::HICON handle(toolkit::IconId id);
    // The images of an icon, smallest first; none for a handle that names no icon or an icon
    // whose files were missing.
    const std::vector<GdkPixbuf*>& images(toolkit::HICON icon) const;
    // The image to show at `size` pixels: the smallest that is at least that large, else the
    // largest there is; nullptr when there is none.
    GdkPixbuf* imageFor(toolkit::HICON icon, int size) const;

private:
    struct Icon {
        std::vector<GObjectPtr<GdkPixbuf>> owned;
        std::vector<GdkPixbuf*> images;
    };
    static Icon load(const std::string& folder, const std::string& stem);

    Icon m_normal;
    Icon m_alternate;
};

} // namespace platform::gtk
