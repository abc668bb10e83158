#pragma once

// The desktop notification of the duty state, beside the tray's steady grey picture: one when
// the client loses contact with the help desk or the agent is signed out, withdrawn once a poll
// is answered again. It is a notice of its own kind beside the icon (TrayBalloon): an alert's
// end or the console's opening leaves it, and where the icon has one balloon it has that balloon
// while off duty. Notify=0 ([Alerts]) keeps it away. Called on the user-interface
// thread, from the duty display's one place for every change.

#include "DutyWatch.h"

namespace tray {
class TrayBalloon;
}

namespace watch {

inline constexpr const char* kOutOfContactTitle = "无法连接客服系统 - Help desk unreachable";
inline constexpr const char* kSignedOutTitle = "已退出登录 - Signed out";
inline constexpr const char* kSignedOutText =
    "来访提醒已暂停，请在登录窗口重新登录。No alerts until you log in again.";

// The notification's text out of contact: since when, the local time HH:MM of the last answer.
std::string outOfContactText(const std::string& lastContact);

class DutyNotice {
public:
    explicit DutyNotice(tray::TrayBalloon& balloon);

    void setEnabled(bool enabled) { m_enabled = enabled; }
    void show(const DutyChange& change);

private:
    tray::TrayBalloon& m_balloon;
    bool m_enabled = true;
};

} // namespace watch
