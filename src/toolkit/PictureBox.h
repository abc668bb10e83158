#pragma once

#include "Control.h"

#include <memory>
#include <string>

namespace toolkit {

// A picture box that is never shown and has no border; it only holds a picture read from a
// file.
class PictureBox : public PlacedControl {
public:
    PictureBox(Form& owner, int left, int top, int width, int height);
    ~PictureBox() override;

    // Reads the picture from the file. Throws toolkit::Error when the file is missing, unreadable
    // or not a picture; the box then keeps what it had.
    void loadPicture(const std::string& path);
    bool hasPicture();

private:
    void create(NativeWindow& window) override;
    void destroy() override;
    NativePictureBox& native();

    std::unique_ptr<NativePictureBox> m_native;
};

} // namespace toolkit
