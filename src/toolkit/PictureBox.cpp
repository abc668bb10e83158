/*
 * Wraps a platform-made picture box: create() obtains it, destroy() releases it, and the public
 * calls forward through native().
 */
#include "PictureBox.h"

#include "Platform.h"

namespace toolkit {

PictureBox::PictureBox(Form& owner, int left, int top, int width, int height)
    : PlacedControl(owner, left, top, width, height) {}

PictureBox::~PictureBox() = default;

void PictureBox::create(NativeWindow& window) {
    m_native = platform().createPictureBox(window, bounds());
}

void PictureBox::destroy() {
    m_native.reset();
}

NativePictureBox& PictureBox::native() {
    // Called for its effect alone; m_native must be filled once it returns.
    ownerWindow();
    return *m_native;
}

void PictureBox::loadPicture(const std::string& path) {
    native().loadPicture(path);
}

bool PictureBox::hasPicture() {
    return native().hasPicture();
}

} // namespace toolkit
