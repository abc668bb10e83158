/*
 * Keeps the text only in the EDIT control itself, so each read or write converts between the
 * caller's UTF-8 and the control's wide characters.
 */
#include "Win32TextBox.h"

#include "WideText.h"
#include "toolkit/Error.h"

namespace platform::win32 {

Win32TextBox::Win32TextBox(HWND owner, const toolkit::PixelRect& bounds)
    : m_edit(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | ES_AUTOHSCROLL,
                             bounds.x, bounds.y, bounds.width, bounds.height, owner, nullptr,
                             moduleInstance(), nullptr)) {
    if (!m_edit) {
        throw toolkit::Error("the text box cannot be created");
    }
    // A stock font belongs to the system, so nothing here has to delete it.
    SendMessageW(m_edit.get(), WM_SETFONT,
                 reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SetWindowPos(m_edit.get(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::string Win32TextBox::text() const {
    // The extra character is room for the terminator: "abc" gets a buffer of 4, GetWindowTextW
    // returns 3, and the resize drops the rest.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_edit.get())) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(m_edit.get(), text.data(), static_cast<int>(text.size()))));
    return fromWide(text);
}

void Win32TextBox::setText(const std::string& utf8) {
    SetWindowTextW(m_edit.get(), toWide(utf8).c_str());
}

} // namespace platform::win32
