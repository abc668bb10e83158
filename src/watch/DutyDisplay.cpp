#include "DutyDisplay.h"

#include "Form1.h"
#include "common/TrayRecord.h"
#include "toolkit/Form.h"
#include "tray/TrayPresence.h"

#include <vector>

namespace watch {

std::string dutyTip(DutyState state, const std::string& lastContact) {
    std::vector<std::string> forms;
    if (state == DutyState::OutOfContact) {
        const std::string chinese = "自 " + lastContact + " 起无法连接客服系统";
        forms = {chinese + " - Help desk unreachable since " + lastContact,
                 chinese + " - No contact since " + lastContact, chinese};
    } else {
        const std::string chinese = "已退出登录，请重新登录";
        forms = {chinese + " - Signed out, please log in again",
                 chinese + " - Signed out: log in again", chinese};
    }
    for (const std::string& form : forms) {
        if (common::tipFits(form)) {
            return form;
        }
    }
    // Even the Chinese alone is too long for a code page of more than three bytes a character;
    // the tip's own cut keeps what fits.
    return forms.back();
}

DutyDisplay::DutyDisplay(tray::TrayPresence& tray, toolkit::Form& loginWindow,
                         Form1& alternateIconHolder)
    : m_tray(tray), m_loginWindow(loginWindow), m_form1(alternateIconHolder) {}

void DutyDisplay::show(const DutyChange& change) {
    switch (change.to) {
    case DutyState::SignedOut:
    case DutyState::OutOfContact:
        m_tray.ModifyTrayIcon(m_form1.icon(), dutyTip(change.to, change.lastContact));
        break;
    case DutyState::OnDuty:
        // The first login changes nothing that the agent sees: the alert rules take the tray
        // from there as they always have.
        if (change.from != DutyState::None) {
            m_tray.ModifyTrayIcon(m_loginWindow.icon());
        }
        break;
    case DutyState::None:
        break;
    }
}

} // namespace watch
