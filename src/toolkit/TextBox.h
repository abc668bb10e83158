#pragma once

#include "Control.h"

#include <memory>
#include <string>

namespace toolkit {

// A single-line text box. Its text starts empty at every load.
class TextBox : public PlacedControl {
public:
    TextBox(Form& owner, int left, int top, int width, int height);
    ~TextBox() override;

    std::string text();
    void setText(const std::string& text);

private:
    void create(NativeWindow& window) override;
    void destroy() override;
    NativeTextBox& native();

    std::unique_ptr<NativeTextBox> m_native;
};

} // namespace toolkit
