#include "TrayPresence.h"

#include "toolkit/Form.h"
#include "toolkit/Platform.h"

namespace tray {

namespace {

toolkit::BOOL notify(toolkit::DWORD message, common::TrayRecord& record) {
    toolkit::NOTIFYICONDATAA_V1 form = common::toAnsiForm(record);
    const toolkit::BOOL result = toolkit::system().Shell_NotifyIconA(message, &form);
    common::fromAnsiForm(record, form);
    return result;
}

} // namespace

TrayPresence::TrayPresence(common::TrayRecord& traydata, toolkit::Form& loginWindow)
    : m_traydata(traydata), m_loginWindow(loginWindow) {}

void TrayPresence::AddTrayIcon() {
    if (!m_added) {
        m_taskbarCreated = toolkit::system().RegisterWindowMessageA("TaskbarCreated");
        m_current = m_traydata.hIcon;
    }
    m_added = true;
    // A second add of an icon that the tray shows already is refused, and the icon stays.
    const bool shown = notify(toolkit::NIM_ADD, m_traydata) != 0 || m_inTray;
    addAnswered(shown);
}

void TrayPresence::ModifyTrayIcon(toolkit::HICON icon) {
    m_tip.reset();
    modify(icon);
}

void TrayPresence::ModifyTrayIcon(toolkit::HICON icon, const std::string& tip) {
    m_tip = tip;
    modify(icon);
}

void TrayPresence::modify(toolkit::HICON icon) {
    common::TrayRecord record;
    common::FillTrayRecord(record, m_loginWindow, icon);
    if (m_tip) {
        record.szTip = common::tipText(*m_tip);
    }
    m_current = icon;
    notify(toolkit::NIM_MODIFY, record);
}

void TrayPresence::DeleteTrayIcon() {
    notify(toolkit::NIM_DELETE, m_traydata);
}

void TrayPresence::taskbarCreated() {
    if (!m_added) {
        return;
    }
    addAnswered(notify(toolkit::NIM_ADD, m_traydata) != 0);
    modify(m_current);
}

void TrayPresence::addAnswered(bool shown) {
    // The platform names the tray that took the icon; only the client knows that none did.
    if (!shown && (m_inTray || !m_toldNoTray)) {
        toolkit::platform().logEvent("tray: none (no notification area took the icon)");
    }
    m_inTray = shown;
    if (!m_inTray && !m_toldNoTray) {
        m_toldNoTray = true;
        if (m_noTray) {
            m_noTray();
        }
    }
}

} // namespace tray
