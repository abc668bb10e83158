#include "Attention.h"

#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "tray/TrayPresence.h"

namespace watch {

namespace {

void flash(toolkit::HWND hWnd, toolkit::DWORD flags) {
    // uCount and dwTimeout 0: until it stops, at the system's cursor blink rate.
    toolkit::FLASHWINFO info{sizeof(toolkit::FLASHWINFO), hWnd, flags, 0, 0};
    toolkit::system().FlashWindowEx(&info);
}

} // namespace

Attention::Attention(toolkit::Form& console, tray::TrayPresence& tray)
    : m_console(console), m_tray(tray) {}

void Attention::alertBegan(bool noticeShown) {
    m_alert = true;
    m_noticeShown = noticeShown;
    ask();
}

void Attention::noticeLost() {
    m_noticeShown = false;
    ask();
}

void Attention::alertEnded() {
    m_alert = false;
    // A console closed since it was asked took its request with it.
    if (m_asked != 0 && m_console.isLoaded() && m_console.hWnd() == m_asked) {
        flash(m_asked, toolkit::FLASHW_STOP);
    }
    m_asked = 0;
}

void Attention::consoleOpened() {
    ask();
}

void Attention::ask() {
    // Asking for a console that is not loaded would load it; it asks when it opens instead.
    if (!m_alert || m_noticeShown || m_tray.inTray() || !m_console.isLoaded()) {
        return;
    }
    m_asked = m_console.hWnd();
    flash(m_asked, toolkit::FLASHW_ALL | toolkit::FLASHW_TIMERNOFG);
}

} // namespace watch
