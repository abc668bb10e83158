#pragma once

// A second start of the client ends at once, but first asks the running copy to show itself
// with a registered message, sent to every top-level window; the running copy's login window
// answers it. After the login the console opens as a double click on the tray icon opens it;
// before the login the login window comes back, shown, in front and with the focus, so that the
// agent can log in.

#include "toolkit/Types.h"

namespace toolkit {
class Form;
}

namespace tray {
class TrayPresence;
}

namespace console {
class Form2;
}

namespace loginwindow {

// The registered message's name, the same in every copy of the client.
inline constexpr const char* kShowYourselfMessage = "Orvanekf.ShowYourself";

class ShowYourself {
public:
    ShowYourself(toolkit::Form& loginWindow, tray::TrayPresence& tray, console::Form2& console);

    // At the load of the login window: the message's number.
    void registerMessage();
    // True for the registered message once it is known.
    bool isRequest(toolkit::UINT msg) const { return m_message != 0 && msg == m_message; }
    void step();

private:
    toolkit::Form& m_loginWindow;
    tray::TrayPresence& m_tray;
    console::Form2& m_console;
    toolkit::UINT m_message = 0;
};

} // namespace loginwindow
