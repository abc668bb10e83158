/*
 * Turns an icon handle's pictures into one D-Bus value on a map miss, packing the pixels of each
 * usable picture into bytes, and answers later requests from the map.
 */
#include "platform/gtk/tray/SniPixmaps.h"

namespace platform::gtk {

namespace {

constexpr int kRgbaAlpha = 3;
constexpr guint8 kOpaque = 0xFF;

GVariant* argbBytes(GdkPixbuf* image) {
    const int width = gdk_pixbuf_get_width(image);
    const int height = gdk_pixbuf_get_height(image);
    const int channels = gdk_pixbuf_get_n_channels(image);
    const int stride = gdk_pixbuf_get_rowstride(image);
    const bool alpha = gdk_pixbuf_get_has_alpha(image);
    const guint8* rows = gdk_pixbuf_read_pixels(image);
    std::vector<guint8> argb;
    argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rows may end in padding, so each starts at its stride: 5 RGB pixels fill 15 bytes, but
        // with a stride of 16, row 2 begins at byte 32.
        const guint8* pixel = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += channels) {
            // Pushed byte by byte, so the order does not depend on the CPU: RGBA 10 20 30 80
            // becomes 80 10 20 30.
            argb.push_back(alpha ? pixel[kRgbaAlpha] : kOpaque);
            argb.push_back(pixel[0]);
            argb.push_back(pixel[1]);
            argb.push_back(pixel[2]);
        }
    }
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
}

} // namespace

GVariant* SniPixmaps::fromImages(const std::vector<GdkPixbuf*>& images) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (GdkPixbuf* image : images) {
        // The host scales what it is given; only 8-bit RGB(A), the format of the icon files,
        // can be handed over as it is.
        if (gdk_pixbuf_get_colorspace(image) != GDK_COLORSPACE_RGB ||
            gdk_pixbuf_get_bits_per_sample(image) != 8) {
            continue;
        }
        // The @ inserts the byte array as a ready value, and the builder takes over its floating
        // reference.
        g_variant_builder_add(&builder, "(ii@ay)", gdk_pixbuf_get_width(image),
                              gdk_pixbuf_get_height(image), argbBytes(image));
    }
    return g_variant_builder_end(&builder);
}

GVariant* SniPixmaps::pixmaps(toolkit::HICON icon) {
    auto it = m_cache.find(icon);
    if (it == m_cache.end()) {
        // An empty result is stored too, so a handle without pictures is not converted again.
        it = m_cache.emplace(icon, sink(fromImages(m_icons.images(icon)))).first;
    }
    return it->second.get();
}

} // namespace platform::gtk
