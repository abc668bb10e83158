#pragma once

// The notification beside the tray icon: the shell's balloon, which newer systems show as a
// toast and the Linux desktop as a notification of its own. It is sent for the login window's
// icon (its handle and id 1) with the later, longer form of the tray record, for this call
// alone; the icon's own add, changes and delete keep the 88-byte record. A new balloon replaces
// the one before it; an empty text withdraws it.
//
// The shell reports what happens to a balloon like a mouse event on the icon: in place of the
// mouse message it names the balloon's event, and a click on the balloon opens the console as a
// double click on the icon does.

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

    // Shows the balloon, or replaces the one that shows. The texts are cut at whole characters
    // where the record's fields are too short for them.
    void show(std::string_view title, std::string_view text);
    void withdraw();

    // The login window's mouse move, X in twips: the balloon's part of the tray mouse step.
    void mouseStep(float x);

private:
    void send(std::string_view title, std::string_view text);

    toolkit::Form& m_loginWindow;
    console::Form2& m_console;
};

} // namespace tray
