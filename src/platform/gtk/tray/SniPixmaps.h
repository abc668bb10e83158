#pragma once

// The pictures of the client's icons as a StatusNotifierItem hands them to the host: the
// IconPixmap property's a(iiay), one entry per size, each pixel ARGB32 in network byte order.
// Blinking swaps two handles every 500 ms, so each handle is converted once, when it is first
// shown, and the host is given the same cached value from then on.

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/ui/AppIcons.h"
#include "toolkit/Types.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <map>
#include <vector>

namespace platform::gtk {

class SniPixmaps {
public:
    explicit SniPixmaps(const AppIcons& icons) : m_icons(icons) {}

    // The a(iiay) of a handle, owned by the cache; an empty array for a handle that names no
    // picture.
    GVariant* pixmaps(toolkit::HICON icon);
    // How many handles have been converted so far.
    std::size_t conversions() const { return m_cache.size(); }

    // The a(iiay) of a set of pictures, floating.
    static GVariant* fromImages(const std::vector<GdkPixbuf*>& images);

private:
    const AppIcons& m_icons;
    std::map<toolkit::HICON, GVariantPtr> m_cache;
};

} // namespace platform::gtk
