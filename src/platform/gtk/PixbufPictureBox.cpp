/*
 * Decodes an image file with GdkPixbuf and keeps the result, reporting failure as an exception.
 */
#include "PixbufPictureBox.h"

#include "LocalPath.h"
#include "toolkit/Error.h"

namespace orvanekf::gtk {

void PixbufPictureBox::loadPicture(const std::string& path) {
    GError* rawError = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(localPath(path).c_str(), &rawError);
    const GErrorPtr error(rawError);
    if (!picture) {
        throw tk::Error(error ? error->message : "the picture cannot be read: " + path);
    }
    // A failed load throws before this line, so the earlier picture stays held.
    m_picture = adopt(picture);
}

} // namespace orvanekf::gtk
