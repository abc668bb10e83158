/*
 * Loads each icon's sizes at construction and maps the two fixed handles to those pictures.
 * Lookups by handle go through images(), and imageFor() picks one of its results by width.
 */
#include "platform/gtk/ui/AppIcons.h"

#include <array>

namespace platform::gtk {

namespace {
constexpr toolkit::HICON kNormal = 0x20011;
constexpr toolkit::HICON kAlternate = 0x20027;
// Must stay ascending: load() keeps this order, and imageFor() takes the first picture that is
// wide enough.
constexpr std::array kSizes{16, 24, 32, 48};
} // namespace

AppIcons::AppIcons(const std::string& folder)
    : m_normal(load(folder, "normal")), m_alternate(load(folder, "alternate")) {}

AppIcons::Icon AppIcons::load(const std::string& folder, const std::string& stem) {
    Icon icon;
    for (int size : kSizes) {
        const std::string path = folder + "/" + stem + "-" + std::to_string(size) + ".png";
        // A missing picture leaves that size out: the window or tray then shows what is left,
        // or the toolkit's own empty icon.
        if (GdkPixbuf* image = gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {
            // owned keeps the reference; images lists the same picture as a plain pointer.
            icon.owned.emplace_back(image);
            icon.images.push_back(image);
        }
    }
    return icon;
}

toolkit::HICON AppIcons::handle(toolkit::IconId id) {
    return id == toolkit::IconId::Normal ? kNormal : kAlternate;
}

const std::vector<GdkPixbuf*>& AppIcons::images(toolkit::HICON icon) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<GdkPixbuf*> kNone;
    if (icon == kNormal) {
        return m_normal.images;
    }
    if (icon == kAlternate) {
        return m_alternate.images;
    }
    return kNone;
}

GdkPixbuf* AppIcons::imageFor(toolkit::HICON icon, int size) const {
    const std::vector<GdkPixbuf*>& all = images(icon);
    // With all four sizes loaded, 22 gives the 24-pixel picture, and 64 falls through to the
    // 48-pixel one.
    for (GdkPixbuf* image : all) {
        if (gdk_pixbuf_get_width(image) >= size) {
            return image;
        }
    }
    return all.empty() ? nullptr : all.back();
}

} // namespace platform::gtk
