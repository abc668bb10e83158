#pragma once

// The notices beside the tray icon, and the one place that knows which of them shows. The
// client has three kinds (toolkit::NoticeKind): the "no tray found" notice, the duty notice
// (signed out, out of contact) and the visitor notice. Each is due from its show() until its
// withdraw(), and nothing but its own withdraw() takes it away.
//
// Where the platform keeps notices apart (a desktop's notification server), each kind is a
// notification of its own. Where the icon has one balloon (the shell's), it shows the due
// notice that matters most: the duty notice while off duty, else the visitor notice, else the
// "no tray found" notice. When the one that shows is withdrawn, the next one still due takes
// the balloon again, except the "no tray found" notice, which is said once: replaced, it is not
// shown again.
//
// The balloon is sent for the login window's icon (its handle and id 1) with the later, longer
// form of the tray record, for this call alone; the icon's own add, changes and delete keep the
// 88-byte record. An empty text withdraws it.
//
// The shell reports what happens to a balloon like a mouse event on the icon: in place of the
// mouse message it names the balloon's event. A click on the balloon opens the console as a
// double click on the icon does; a balloon that went without the agent's doing (a time-out, a
// notification server that refused it) is reported to the listener given to whenLost().

#include "toolkit/NoticeKind.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {
class Form;
}

namespace console {
class Form2;
}

namespace tray {

// What the client says, once, when no notification area can show its icon.
inline constexpr const char* kNoTrayTitle = "Orvane在线客服客户端";
inline constexpr const char* kNoTrayText =
    "找不到系统托盘：来访提醒会出现在通知和任务栏中。No tray found: alerts come as notifications "
    "and in the taskbar.";

class TrayBalloon {
public:
    TrayBalloon(toolkit::Form& loginWindow, console::Form2& console);

    // Makes the notice of this kind due, showing it or replacing the one of its kind. The texts
    // are cut at whole characters where the record's fields are too short for them. True when
    // a notice of the client's shows now: this one, or, on a single balloon, one that matters
    // more.
    bool show(toolkit::NoticeKind kind, std::string_view title, std::string_view text);
    // Takes the notice of this kind away; nothing when it is not due.
    void withdraw(toolkit::NoticeKind kind);

    // The login window's mouse move, X in twips: the balloon's part of the tray mouse step.
    void mouseStep(float x);
    // Runs when the shell reports that a balloon went without the agent seeing it through.
    void whenLost(std::function<void()> listener) { m_lost = std::move(listener); }

private:
    struct Notice {
        std::string title;
        std::string text;
    };

    bool send(toolkit::NoticeKind kind, std::string_view title, std::string_view text);
    // On a single balloon: the due notice that should show, if any.
    std::optional<toolkit::NoticeKind> first() const;

    toolkit::Form& m_loginWindow;
    console::Form2& m_console;
    std::map<toolkit::NoticeKind, Notice> m_due;
    // On a single balloon: the kind it shows, and whether the platform took it.
    std::optional<toolkit::NoticeKind> m_shown;
    bool m_accepted = false;
    std::function<void()> m_lost;
};

} // namespace tray
