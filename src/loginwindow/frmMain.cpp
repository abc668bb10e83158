#include "frmMain.h"

#include "Module1.h"
#include "shell/BaseAddress.h"
#include "shell/Settings.h"
#include "shell/StartupModule.h"
#include "toolkit/App.h"
#include "toolkit/Platform.h"
#include "tray/TrayPresence.h"

namespace loginwindow {

frmMain::frmMain(shell::StartupModule& startup, tray::TrayPresence& tray, console::Form2& console,
                 watch::Form1& form1)
    : tk::Form({"Orvane在线客服客户端", 4860, 3360, tk::IconId::Normal}), m_startup(startup),
      m_tray(tray), m_alerts(alert, Timer1, tray, *this, form1,
                             [this](const std::string& path) { PlaySound(path); }),
      m_poll(Timer2, Timer3, Inet1, Text1, m_alerts),
      m_loginWatch(*this, WebBrowser1, Timer4, Timer2, tray, console),
      m_trayMenu(*this, mnuPopup, mnuPopupHide, mnuPopupShow, console, [this] { ExitClient(); }) {}

void frmMain::onLoad() {
    tk::System& sys = tk::system();
    Module1::oldwndproc = sys.GetWindowLongA(hWnd(), tk::GWL_WNDPROC);
    sys.SetWindowLongA(hWnd(), tk::GWL_WNDPROC,
                       reinterpret_cast<tk::LONG_PTR>(&Module1::WindowProc));
    WebBrowser1.Navigate(shell::pageAddress("kflogin.asp"));
    alert.noplay = 0;
    alert.smlan = 0;
}

void frmMain::onQueryUnload(std::int16_t& cancel, std::int16_t) {
    // Before the login there is no tray icon to come back from, so a close then is not
    // cancelled: the unload step saves the position and ends the program. Once the icon
    // exists, a close from the user only hides the window; the exit command clears
    // hideonclose first, so its request always goes through.
    cancel = m_tray.added() ? m_startup.hideonclose : tk::kFalse;
    if (cancel == tk::kTrue) {
        setWindowState(1);
        hide();
        setWindowState(0);
    }
}

void frmMain::onUnload(std::int16_t&) {
    m_tray.DeleteTrayIcon();
    shell::SavePosition(*this, m_startup.inifile);
    tk::system().SetWindowLongA(hWnd(), tk::GWL_WNDPROC, Module1::oldwndproc);
    tk::App::endNow();
}

void frmMain::ExitClient() {
    m_startup.hideonclose = tk::kFalse;
    unload();
    tk::App::endNow();
}

void frmMain::PlaySound(const std::string& path) {
    tk::System& sys = tk::system();
    sys.sndPlaySoundA(sys.toAnsi(path).c_str(), tk::SND_ASYNC | tk::SND_NODEFAULT);
}

void frmMain::onMouseMove(std::int16_t, std::int16_t, float x, float) {
    m_trayMenu.mouseStep(x);
}

bool frmMain::onOtherMessage(tk::UINT msg, tk::WPARAM, tk::LPARAM, tk::LRESULT& result) {
    if (m_tray.taskbarCreatedMessage() != 0 && msg == m_tray.taskbarCreatedMessage()) {
        m_tray.taskbarCreated();
        result = 0;
        return true;
    }
    return false;
}

} // namespace loginwindow
