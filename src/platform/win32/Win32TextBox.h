#pragma once

#include "Handles.h"
#include "WinApi.h"

namespace win32 {

// A single-line EDIT control, below every other child of the form: on the login window it
// lies under the browser and is never seen.
class Win32TextBox final : public tk::NativeTextBox {
public:
    Win32TextBox(HWND owner, const tk::PixelRect& bounds);

    std::string text() const override;
    void setText(const std::string& utf8) override;

private:
    UniqueWindow m_edit;
};

} // namespace win32
