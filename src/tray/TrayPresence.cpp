#include "TrayPresence.h"

#include "toolkit/Form.h"
#include "toolkit/Platform.h"

namespace tray {

namespace {

void notify(tk::DWORD message, TrayRecord& record) {
    tk::NOTIFYICONDATAA_V1 form = toAnsiForm(record);
    tk::system().Shell_NotifyIconA(message, &form);
    fromAnsiForm(record, form);
}

} // namespace

TrayPresence::TrayPresence(TrayRecord& traydata, tk::Form& loginWindow)
    : m_traydata(traydata), m_loginWindow(loginWindow) {}

void TrayPresence::AddTrayIcon() {
    if (!m_added) {
        m_taskbarCreated = tk::system().RegisterWindowMessageA("TaskbarCreated");
        m_current = m_traydata.hIcon;
    }
    m_added = true;
    notify(tk::NIM_ADD, m_traydata);
}

void TrayPresence::ModifyTrayIcon(tk::HICON icon) {
    TrayRecord record;
    FillTrayRecord(record, m_loginWindow, icon);
    m_current = icon;
    notify(tk::NIM_MODIFY, record);
}

void TrayPresence::DeleteTrayIcon() {
    notify(tk::NIM_DELETE, m_traydata);
}

void TrayPresence::taskbarCreated() {
    if (!m_added) {
        return;
    }
    notify(tk::NIM_ADD, m_traydata);
    ModifyTrayIcon(m_current);
}

} // namespace tray
