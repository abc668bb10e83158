#include "TrayBalloon.h"

#include "common/TrayRecord.h"
#include "console/Form2.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <array>
#include <cstring>

namespace tray {

namespace {

using toolkit::NoticeKind;

// What the shell may wait before it takes a balloon away, at most: systems that let the client
// choose keep it up this long (30 s), and the newer ones keep the toast in their notification
// centre until the agent acts.
constexpr toolkit::UINT kBalloonTimeoutMs = 30000;

// The kinds on a single balloon, the one that matters most first: an agent who is signed out or
// out of contact gets no alerts, which outweighs a visitor who waited before.
constexpr std::array<NoticeKind, 3> kByWeight = {NoticeKind::Duty, NoticeKind::Visitor,
                                                 NoticeKind::NoTray};

int weight(NoticeKind kind) {
    for (std::size_t i = 0; i < kByWeight.size(); ++i) {
        if (kByWeight[i] == kind) {
            return static_cast<int>(kByWeight.size() - i);
        }
    }
    return 0;
}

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

bool TrayBalloon::show(NoticeKind kind, std::string_view title, std::string_view text) {
    m_due[kind] = Notice{std::string(title), std::string(text)};
    if (toolkit::platform().noticesApart()) {
        return send(kind, title, text);
    }
    if (m_shown && weight(*m_shown) > weight(kind)) {
        return m_accepted;
    }
    if (m_shown == NoticeKind::NoTray && kind != NoticeKind::NoTray) {
        m_due.erase(NoticeKind::NoTray);
    }
    m_shown = kind;
    m_accepted = send(kind, title, text);
    return m_accepted;
}

void TrayBalloon::withdraw(NoticeKind kind) {
    if (m_due.erase(kind) == 0) {
        return;
    }
    if (toolkit::platform().noticesApart()) {
        send(kind, {}, {});
        return;
    }
    if (m_shown != kind) {
        return;
    }
    m_shown = first();
    if (m_shown) {
        const Notice& next = m_due.at(*m_shown);
        m_accepted = send(*m_shown, next.title, next.text);
    } else {
        m_accepted = false;
        send(kind, {}, {});
    }
}

std::optional<NoticeKind> TrayBalloon::first() const {
    for (NoticeKind kind : kByWeight) {
        if (m_due.contains(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

bool TrayBalloon::send(NoticeKind kind, std::string_view title, std::string_view text) {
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
    return toolkit::platform().showNotice(kind, &record) != 0;
}

void TrayBalloon::mouseStep(float x) {
    // The same recovery of the message as the icon's own mouse step.
    const float m = x / toolkit::Screen::TwipsPerPixelX();
    if (m == static_cast<float>(toolkit::NIN_BALLOONUSERCLICK)) {
        toolkit::system().SetForegroundWindow(m_loginWindow.hWnd());
        console::OpenConsole(m_console);
    } else if (m == static_cast<float>(toolkit::NIN_BALLOONTIMEOUT) && m_lost) {
        m_lost();
    }
}

} // namespace tray
