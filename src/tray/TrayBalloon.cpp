#include "TrayBalloon.h"

#include "common/TrayRecord.h"
#include "console/Form2.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <cstring>

namespace tray {

namespace {

// What the shell may wait before it takes a balloon away, at most: systems that let the client
// choose keep it up this long (30 s), and the newer ones keep the toast in their notification
// centre until the agent acts.
constexpr toolkit::UINT kBalloonTimeoutMs = 30000;

// Copies a text into a record's field in the ANSI code page, character by character while it
// fits before the NUL, so that the field never ends with half of a double-byte character.
template <std::size_t N>
void fill(char (&field)[N], std::string_view text) {
    toolkit::System& sys = toolkit::system();
    std::size_t used = 0;
    for (char32_t cp : toolkit::text::codePoints(text)) {
        const std::string piece = sys.toAnsi(toolkit::text::fromCodePoint(cp));
        if (used + piece.size() > N - 1) {
            break;
        }
        std::memcpy(field + used, piece.data(), piece.size());
        used += piece.size();
    }
    field[used] = '\0';
}

} // namespace

TrayBalloon::TrayBalloon(toolkit::Form& loginWindow, console::Form2& console)
    : m_loginWindow(loginWindow), m_console(console) {}

void TrayBalloon::show(std::string_view title, std::string_view text) {
    send(title, text);
}

void TrayBalloon::withdraw() {
    send({}, {});
}

void TrayBalloon::send(std::string_view title, std::string_view text) {
    toolkit::NOTIFYICONDATAA_V2 record{};
    record.cbSize = sizeof record;
    record.hWnd = m_loginWindow.hWnd();
    record.uID = common::kTrayIconId;
    record.uFlags = toolkit::NIF_INFO;
    // Not among the flags, so the shell keeps what the icon has; a desktop that shows the
    // balloon without an icon learns from them where its events go and what it shows.
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    record.hIcon = m_loginWindow.icon();
    record.uTimeout = kBalloonTimeoutMs;
    fill(record.szInfoTitle, title);
    fill(record.szInfo, text);
    // The client plays its own chime, as the settings file says.
    record.dwInfoFlags = toolkit::NIIF_INFO | toolkit::NIIF_NOSOUND;
    toolkit::system().Shell_NotifyIconA(toolkit::NIM_MODIFY, &record);
}

void TrayBalloon::mouseStep(float x) {
    // The same recovery of the message as the icon's own mouse step.
    const float m = x / toolkit::Screen::TwipsPerPixelX();
    if (m == static_cast<float>(toolkit::NIN_BALLOONUSERCLICK)) {
        toolkit::system().SetForegroundWindow(m_loginWindow.hWnd());
        console::OpenConsole(m_console);
    }
}

} // namespace tray
