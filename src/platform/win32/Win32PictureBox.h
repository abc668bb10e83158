#pragma once

#include "Handles.h"
#include "WinApi.h"

#include <ocidl.h>
#include <olectl.h>

namespace platform::win32 {

// A picture box that is never shown: it only holds the picture that the system's OLE picture
// loader made of a file (JPEG, GIF, bitmap, icon).
class Win32PictureBox final : public toolkit::NativePictureBox {
public:
    void loadPicture(const std::string& path) override;
    bool hasPicture() const override { return static_cast<bool>(m_picture); }

private:
    ComPtr<IPicture> m_picture;
};

} // namespace platform::win32
