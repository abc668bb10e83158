#include "Form2.h"

#include "common/BaseAddress.h"
#include "common/ConsoleZoom.h"
#include "toolkit/App.h"
#include "toolkit/Error.h"

namespace console {

Form2::Form2(const common::AlertSettings& alerts)
    : toolkit::Form({"Orvane在线客服", kClientWidth, kClientHeight, toolkit::IconId::Normal}),
      m_permissions(alerts) {
    WebBrowser1.setEvents(&m_events);
}

void Form2::onLoad() {
    if (m_zoom != toolkit::kZoomNormal) {
        WebBrowser1.setZoom(m_zoom);
    }
    const std::string path = toolkit::App::path() + "\\" + "exit.jpg";
    try {
        Picture1.loadPicture(path);
    } catch (const toolkit::Error&) {
        // Nothing in the client shows or uses the picture, so a missing or broken file must not
        // keep the agent from the console: the box stays empty.
    }
}

void Form2::onResize() {
    if (windowState() == 1 && !(m_keepIconified && m_keepIconified())) {
        // Setting the state raises Resize again inside this one; that run finds it normal and
        // does nothing. The window keeps its place, in the normal state, for the next opening.
        setWindowState(0);
        hide();
    }
}

void Form2::zoomChanged(int percent) {
    m_zoom = percent;
    // Written at once rather than at the exit: the client may end without an unload step.
    if (!m_settingsFile.empty()) {
        common::WriteConsoleZoom(percent, m_settingsFile);
    }
}

bool Form2::onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM,
                           toolkit::LRESULT&) {
    // The low word says how; the high word is set for a minimised console, which Windows
    // makes the active one just before it restores it from the taskbar: on its way back too.
    const toolkit::WPARAM how = wParam & 0xFFFF;
    if (msg == toolkit::WM_ACTIVATE && how != toolkit::WA_INACTIVE && m_shown && visible()) {
        m_shown();
    }
    // Handled or not, the message goes on to the platform's own handling.
    return false;
}

void OpenConsole(Form2& console) {
    // Only a console kept in the taskbar can be minimised here; the agent asked for it, so it
    // comes back in its normal state, as a hidden one does.
    if (console.isLoaded() && console.windowState() == 1) {
        console.setWindowState(0);
    }
    console.show();
    console.bringToFront();
    console.WebBrowser1.Navigate(common::pageAddress("main.asp"));
    if (console.m_opened) {
        console.m_opened();
    }
}

} // namespace console
