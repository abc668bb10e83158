/*
 * Composes the tray icon's record and converts it to and from the fixed-size structure the shell
 * takes. FillTrayRecord gets its tip from tipText, toAnsiForm shortens that tip by bytes, and
 * fromAnsiForm brings it back to the full character count. The record counts characters and the
 * structure counts code page bytes, so a double-byte caption reaches the byte limit first.
 */
#include "TrayRecord.h"

#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <cstring>

namespace common {

namespace {

constexpr std::size_t kTipChars = 64;

std::string padded(std::string text) {
    text = toolkit::text::left(text, kTipChars);
    // The cut above keeps this unsigned subtraction from wrapping; a text of 4 characters gets 60
    // spaces.
    text.append(kTipChars - toolkit::text::length(text), ' ');
    return text;
}

} // namespace

std::string tipText(const std::string& caption) {
    std::string tip = toolkit::text::left(caption, kTipChars - 1);
    tip += '\0';
    return padded(std::move(tip));
}

bool tipFits(const std::string& text) {
    // Both limits count: 40 Chinese characters pass the first but need 80 bytes in a double-byte
    // code page, so they do not fit.
    return toolkit::text::length(text) <= kTipChars - 1 &&
           toolkit::system().toAnsi(text).size() <= sizeof(toolkit::NOTIFYICONDATAA_V1::szTip) - 1;
}

void FillTrayRecord(TrayRecord& record, toolkit::Form& loginWindow, toolkit::HICON icon) {
    record.cbSize = sizeof(toolkit::NOTIFYICONDATAA_V1);
    record.hIcon = icon;
    record.hWnd = loginWindow.hWnd();
    record.szTip = tipText(loginWindow.caption());
    // The shell's notifications thus reach the login window as mouse moves, whose x
    // frmMain::onMouseMove hands to the menu and the balloon.
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    record.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON | toolkit::NIF_TIP;
    record.uID = kTrayIconId;
}

toolkit::NOTIFYICONDATAA_V1 toAnsiForm(const TrayRecord& record) {
    toolkit::NOTIFYICONDATAA_V1 form{};
    form.cbSize = record.cbSize;
    form.hWnd = record.hWnd;
    form.uID = record.uID;
    form.uFlags = record.uFlags;
    form.uCallbackMessage = record.uCallbackMessage;
    form.hIcon = record.hIcon;

    // The caption goes in character by character while it fits before the NUL, so that the
    // field always ends with its NUL and never with half of a double-byte character. What
    // follows the NUL is spaces, one byte each in every code page.
    toolkit::System& sys = toolkit::system();
    const std::string& tip = record.szTip;
    const std::string caption = tip.substr(0, tip.find('\0'));
    std::size_t used = 0;
    for (char32_t cp : toolkit::text::codePoints(caption)) {
        const std::string piece = sys.toAnsi(toolkit::text::fromCodePoint(cp));
        // With two-byte characters, 31 take 62 bytes and the next would make 64, over the limit of
        // 63; the NUL then lands at index 62 and one space follows.
        if (used + piece.size() > sizeof form.szTip - 1) {
            break;
        }
        std::memcpy(form.szTip + used, piece.data(), piece.size());
        used += piece.size();
    }
    form.szTip[used++] = '\0';
    std::memset(form.szTip + used, ' ', sizeof form.szTip - used);
    return form;
}

void fromAnsiForm(TrayRecord& record, const toolkit::NOTIFYICONDATAA_V1& form) {
    record.cbSize = form.cbSize;
    record.hWnd = form.hWnd;
    record.uID = form.uID;
    record.uFlags = form.uFlags;
    record.uCallbackMessage = form.uCallbackMessage;
    record.hIcon = form.hIcon;
    // The explicit length keeps the bytes after the NUL; 31 two-byte characters, the NUL and one
    // space decode to 33 characters, so padded adds 31.
    record.szTip = padded(toolkit::system().fromAnsi(std::string(form.szTip, sizeof form.szTip)));
}

} // namespace common
