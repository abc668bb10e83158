#pragma once

// The picture box: it only holds the picture it was given, read with GdkPixbuf, and is never
// shown.

#include "platform/gtk/GObjectPtr.h"
#include "toolkit/Native.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform::gtk {

class PixbufPictureBox final : public toolkit::NativePictureBox {
public:
    void loadPicture(const std::string& path) override;
    bool hasPicture() const override { return m_picture != nullptr; }

private:
    GObjectPtr<GdkPixbuf> m_picture;
};

} // namespace platform::gtk
