#pragma once

// The login window: the small topmost window whose browser hosts the help desk's login page.
// After the login it stays loaded but hidden: its handle owns the tray icon, its mouse moves
// carry the tray icon's events, and its timers drive the login watch, the poll and the blinking.

#include "LoginWatch.h"
#include "ShowYourself.h"
#include "SignInAgain.h"
#include "common/AlertSettings.h"
#include "common/BrowserKeys.h"
#include "common/FailedPage.h"
#include "console/PageEvents.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/Menu.h"
#include "toolkit/TextBox.h"
#include "toolkit/Timer.h"
#include "toolkit/WebBrowser.h"
#include "tray/TrayBalloon.h"
#include "tray/TrayMenu.h"
#include "watch/AlertNotice.h"
#include "watch/AlertState.h"
#include "watch/Alerts.h"
#include "watch/Attention.h"
#include "watch/DutyDisplay.h"
#include "watch/DutyNotice.h"
#include "watch/DutyWatch.h"
#include "watch/PollCycle.h"

#include <string>

namespace common {
struct StartupModule;
}

namespace tray {
class TrayPresence;
}

namespace console {
class Form2;
}

namespace watch {
class Form1;
}

namespace loginwindow {

// The login window's client area, in twips: 324 x 224 pixels at 96 dpi.
inline constexpr int kClientWidth = 4860;
inline constexpr int kClientHeight = 3360;
// WebBrowser1 covers the whole client area and runs 75 twips past its right edge and 135 twips
// past its bottom edge.
inline constexpr int kBrowserWidth = kClientWidth + 75;
inline constexpr int kBrowserHeight = kClientHeight + 135;
// Text1, the poll's query value, lies under the browser, where nobody sees or clicks it.
inline constexpr int kQueryBoxLeft = 1200;
inline constexpr int kQueryBoxTop = 3000;
inline constexpr int kQueryBoxWidth = 1695;
inline constexpr int kQueryBoxHeight = 495;

class frmMain : public toolkit::Form {
public:
    frmMain(common::StartupModule& startup, tray::TrayPresence& tray, console::Form2& console,
            watch::Form1& form1);

    // Plays a wave file asynchronously, with no fallback sound; failures stay silent.
    void PlaySound(const std::string& path);
    // Ends the client: the close request goes through, the unload step saves the position and
    // removes the tray icon, and the program ends at once.
    void ExitClient();
    // The settings file's [Alerts], before the login window loads.
    void useAlertSettings(const common::AlertSettings& settings);

    toolkit::WebBrowser WebBrowser1{*this, 0, 0, kBrowserWidth, kBrowserHeight};
    toolkit::TextBox Text1{*this, kQueryBoxLeft, kQueryBoxTop, kQueryBoxWidth, kQueryBoxHeight};
    toolkit::Inet Inet1{*this};
    toolkit::Timer Timer1{*this, 500, false, [this] { m_alerts.blinkStep(); }};
    toolkit::Timer Timer2{*this, 2000, false, [this] { m_poll.requestStep(); }};
    toolkit::Timer Timer3{*this, 1000, false, [this] { m_poll.collectStep(); }};
    toolkit::Timer Timer4{*this, 1000, true, [this] { m_loginWatch.step(); }};
    toolkit::Menu mnuPopup{*this, "&Popup", [this] { m_trayMenu.enablingStep(); }};
    toolkit::MenuItem mnuPopupHide{mnuPopup, "隐藏(&H)", [this] { m_trayMenu.hideCommand(); }};
    toolkit::MenuItem mnuPopupShow{mnuPopup, "显示(&S)", [this] { m_trayMenu.showCommand(); }};
    toolkit::MenuItem mnuPopupSep0{mnuPopup, "-"};
    toolkit::MenuItem mnuPopupTurnOFF{mnuPopup, "打开(&F)", [this] { m_trayMenu.openCommand(); }};
    toolkit::MenuItem mnuPopupSep1{mnuPopup, "-"};
    toolkit::MenuItem mnuPopupExit{mnuPopup, "退出(&E)", [this] { m_trayMenu.exitCommand(); }};

    watch::AlertState alert;
    const watch::DutyWatch& duty() const { return m_duty; }

private:
    void onLoad() override;
    void onQueryUnload(std::int16_t& cancel, std::int16_t unloadMode) override;
    void onUnload(std::int16_t& cancel) override;
    void onMouseMove(std::int16_t button, std::int16_t shift, float x, float y) override;
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                        toolkit::LRESULT& result) override;

    // A change of the duty state: what the agent sees, and the login window's part in it.
    void dutyChanged(const watch::DutyChange& change);

    common::StartupModule& m_startup;
    tray::TrayPresence& m_tray;
    watch::DutyWatch m_duty;
    watch::DutyDisplay m_dutyDisplay;
    SignInAgain m_signInAgain;
    watch::Alerts m_alerts;
    watch::PollCycle m_poll;
    LoginWatch m_loginWatch;
    tray::TrayMenu m_trayMenu;
    tray::TrayBalloon m_balloon;
    watch::DutyNotice m_dutyNotice;
    watch::Attention m_attention;
    watch::AlertNotice m_notice;
    ShowYourself m_showYourself;
    common::FailedPage m_failedPage{*this, WebBrowser1};
    common::BrowserKeys m_keys{m_failedPage, common::KeySet::ReloadOnly};
    console::PageEvents m_pageEvents;
};

} // namespace loginwindow
