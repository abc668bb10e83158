#include "frmMain.h"

#include "AddressNotice.h"
#include "Module1.h"
#include "common/BaseAddress.h"
#include "common/Settings.h"
#include "common/StartupModule.h"
#include "console/Form2.h"
#include "toolkit/App.h"
#include "toolkit/Platform.h"
#include "tray/TrayPresence.h"
#include "watch/TrayMeaning.h"

namespace loginwindow {

frmMain::frmMain(common::StartupModule& startup, tray::TrayPresence& tray, console::Form2& console,
                 watch::Form1& form1)
    : toolkit::Form({"Orvane在线客服客户端", kClientWidth, kClientHeight, toolkit::IconId::Normal}),
      m_startup(startup), m_tray(tray),
      m_duty(*this, [this](const watch::DutyChange& change) { dutyChanged(change); }),
      m_dutyDisplay(tray, *this, form1), m_signInAgain(*this, WebBrowser1, Timer4, console, m_duty),
      m_alerts(
          alert, Timer1, tray, *this, form1,
          [this](const std::string& path) { m_notice.chime(path); }, m_duty),
      m_poll(
          Timer2, Timer3, Inet1, Text1,
          [this](std::size_t length) {
              m_alerts.rules(length);
              m_notice.answered(length);
          },
          m_duty),
      m_loginWatch(*this, WebBrowser1, Timer4, Timer2, tray, console, m_duty, m_signInAgain),
      m_trayMenu(*this, mnuPopup, mnuPopupHide, mnuPopupShow, console, [this] { ExitClient(); }),
      m_balloon(*this, console), m_dutyNotice(m_balloon), m_attention(console, tray),
      m_notice(*this, m_balloon, m_attention, [this](const std::string& path) { PlaySound(path); }),
      m_showYourself(*this, tray, console),
      m_pageEvents(console::PageEvents::Role::LoginWindow, *this, console.pageWindows(),
                   console.permissions(), m_failedPage, m_keys) {
    // The login page's links follow the console's rules; its title stays the login watch's, and
    // a login page that cannot load is asked for again until it comes.
    WebBrowser1.setEvents(&m_pageEvents);
    // Notify=0 keeps this one away too: the agent asked for no notifications at all.
    m_tray.whenNoTray([this] {
        if (m_startup.alerts.notify) {
            m_balloon.show(toolkit::NoticeKind::NoTray, tray::kNoTrayTitle, tray::kNoTrayText);
        }
    });
    m_balloon.whenLost([this] { m_notice.noticeLost(); });
    m_tray.describeWith([this] { return watch::trayMeaning(m_duty.state(), Timer1.enabled()); });
    console.whenOpened([this] { m_notice.consoleOpened(); });
    console.whenShown([this] { m_notice.consoleShown(); });
    console.keepIconifiedWhile([this] { return m_tray.added() && !m_tray.inTray(); });
}

void frmMain::useAlertSettings(const common::AlertSettings& settings) {
    m_notice.configure(settings);
    m_dutyNotice.setEnabled(settings.notify);
}

void frmMain::onLoad() {
    toolkit::System& sys = toolkit::system();
    Module1::oldwndproc = sys.GetWindowLongA(hWnd(), toolkit::GWL_WNDPROC);
    sys.SetWindowLongA(hWnd(), toolkit::GWL_WNDPROC,
                       reinterpret_cast<toolkit::LONG_PTR>(&Module1::WindowProc));
    if (m_startup.server.ok()) {
        WebBrowser1.Navigate(common::pageAddress("kflogin.asp"));
    } else {
        const common::ServerSetting& setting = m_startup.serverSetting;
        const std::string place = setting.source == common::AddressSource::Policy
                                      ? setting.file
                                      : toolkit::platform().settingsFileShown(setting.file);
        WebBrowser1.showHtml(
            addressNoticePage(m_startup.server.fault, setting.value, place, setting.source));
    }
    alert.noplay = 0;
    alert.smlan = 0;
    // Before the login too, a second start brings this window back.
    m_showYourself.registerMessage();
}

void frmMain::onQueryUnload(std::int16_t& cancel, std::int16_t) {
    // Before the login there is no tray icon to come back from, so a close then is not
    // cancelled: the unload step saves the position and ends the program. Once the icon
    // exists, a close from the user only hides the window; the exit command clears
    // hideonclose first, so its request always goes through.
    cancel = m_tray.added() ? m_startup.hideonclose : toolkit::kFalse;
    if (cancel == toolkit::kTrue) {
        setWindowState(1);
        hide();
        setWindowState(0);
    }
}

void frmMain::onUnload(std::int16_t&) {
    // The exit command has written its own line; a close before the login is the other road.
    if (m_startup.hideonclose != toolkit::kFalse) {
        toolkit::platform().logEvent("end (the login window was closed)");
    }
    m_tray.DeleteTrayIcon();
    // While the address in a settings file is wrong, the files wait for whoever fixes it:
    // the client adds nothing to them.
    if (m_startup.server.ok()) {
        common::SavePosition(*this, m_startup.inifile);
    }
    toolkit::system().SetWindowLongA(hWnd(), toolkit::GWL_WNDPROC, Module1::oldwndproc);
    toolkit::App::endNow();
}

void frmMain::ExitClient() {
    toolkit::platform().logEvent("end (Exit)");
    m_startup.hideonclose = toolkit::kFalse;
    unload();
    toolkit::App::endNow();
}

void frmMain::PlaySound(const std::string& path) {
    toolkit::System& sys = toolkit::system();
    sys.sndPlaySoundA(sys.toAnsi(path).c_str(), toolkit::SND_ASYNC | toolkit::SND_NODEFAULT);
}

void frmMain::dutyChanged(const watch::DutyChange& change) {
    // The login window first: a sign-in inside the console gives the caption back, and the
    // tray's tip is the caption again.
    m_signInAgain.dutyChanged(change.to);
    m_dutyDisplay.show(change);
    m_dutyNotice.show(change);
}

void frmMain::onMouseMove(std::int16_t, std::int16_t, float x, float) {
    m_trayMenu.mouseStep(x);
    m_balloon.mouseStep(x);
}

bool frmMain::onOtherMessage(toolkit::UINT msg, toolkit::WPARAM, toolkit::LPARAM,
                             toolkit::LRESULT& result) {
    if (m_tray.taskbarCreatedMessage() != 0 && msg == m_tray.taskbarCreatedMessage()) {
        m_tray.taskbarCreated();
        result = 0;
        return true;
    }
    if (m_showYourself.isRequest(msg)) {
        m_showYourself.step();
        result = 0;
        return true;
    }
    return false;
}

} // namespace loginwindow
