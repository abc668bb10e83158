/*
 * Reads a picture file through GdkPixbuf and turns a failed read into a toolkit::Error.
 */
#include "platform/gtk/ui/PixbufPictureBox.h"

#include "platform/gtk/session/LocalPath.h"
#include "toolkit/Error.h"

namespace platform::gtk {

void PixbufPictureBox::loadPicture(const std::string& path) {
    GError* rawError = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(localPath(path).c_str(), &rawError);
    const GErrorPtr error(rawError);
    if (!picture) {
        // Thrown before m_picture is assigned, so a failed load keeps the earlier picture.
        throw toolkit::Error(error ? error->message : "the picture cannot be read: " + path);
    }
    m_picture = adopt(picture);
}

} // namespace platform::gtk
