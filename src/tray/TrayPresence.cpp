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
    describe();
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

bool TrayPresence::modify(toolkit::HICON icon) {
    common::TrayRecord record;
    common::FillTrayRecord(record, m_loginWindow, icon);
    if (m_tip) {
        record.szTip = common::tipText(*m_tip);
    }
    m_current = icon;
    describe();
    return notify(toolkit::NIM_MODIFY, record) != 0;
}

void TrayPresence::describe() {
    if (!m_meaning) {
        return;
    }
    // Before the change of picture that goes with it, so that a host that reads the meaning
    // on the new picture finds the new one.
    std::string meaning = m_meaning();
    if (meaning != m_described) {
        toolkit::platform().describeTrayIcon(m_traydata.hWnd, m_traydata.uID, meaning);
        m_described = std::move(meaning);
    }
}

void TrayPresence::DeleteTrayIcon() {
    notify(toolkit::NIM_DELETE, m_traydata);
}

void TrayPresence::taskbarCreated() {
    if (!m_added) {
        return;
    }
    const bool added = notify(toolkit::NIM_ADD, m_traydata) != 0;
    // Any program can send the announcement, and a shell may send it while it still shows the
    // icon: the add is then refused because the icon is there, and a modify that the shell
    // takes says so. Only an icon that neither takes is out of the tray.
    const bool modified = modify(m_current);
    addAnswered(added || modified);
}

void TrayPresence::addAnswered(bool shown) {
    m_inTray = shown;
    if (!m_inTray && !m_toldNoTray) {
        // Set even without a listener: one registered after the first refusal is not called.
        m_toldNoTray = true;
        if (m_noTray) {
            m_noTray();
        }
    }
}

} // namespace tray
