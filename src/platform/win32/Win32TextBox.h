#pragma once

#include "Handles.h"
#include "WinApi.h"

namespace platform::win32 {

// A single-line EDIT control, below every other child of the form: on the login window it
// lies under the browser and is never seen.
class Win32TextBox final : public toolkit::NativeTextBox {
public:
    Win32TextBox(HWND owner, const toolkit::PixelRect& bounds);

    std::string text() const override;
    void setText(const std::string& utf8) override;

private:
    UniqueWindow m_edit;
};

} // namespace platform::win32
