/*
 * Wraps a platform-made text box that exists between create() and destroy(). The text lives in the
 * native control alone, so each read or write goes through native().
 */
#include "TextBox.h"

#include "Platform.h"

namespace toolkit {

TextBox::TextBox(Form& owner, int left, int top, int width, int height)
    : PlacedControl(owner, left, top, width, height) {}

TextBox::~TextBox() = default;

void TextBox::create(NativeWindow& window) {
    m_native = platform().createTextBox(window, bounds());
}

void TextBox::destroy() {
    m_native.reset();
}

NativeTextBox& TextBox::native() {
    ownerWindow();
    return *m_native;
}

std::string TextBox::text() {
    return native().text();
}

void TextBox::setText(const std::string& text) {
    native().setText(text);
}

} // namespace toolkit
