#include "Client.h"

#include "Settings.h"
#include "power/PowerActions.h"
#include "toolkit/App.h"
#include "toolkit/Platform.h"

namespace shell {

namespace {

bool onSomeWorkArea(const tk::PixelRect& window, const std::vector<tk::PixelRect>& areas) {
    for (const tk::PixelRect& area : areas) {
        const bool apart = window.x + window.width <= area.x || area.x + area.width <= window.x ||
                           window.y + window.height <= area.y || area.y + area.height <= window.y;
        if (!apart) {
            return true;
        }
    }
    return false;
}

} // namespace

// `tray` refers to frmMain before frmMain is constructed; it only uses it after start-up.
Client::Client() : tray(startup.traydata, frmMain), frmMain(startup, tray, Form2, Form1) {}

void Client::Main() {
    if (tk::App::PrevInstance()) {
        tk::App::endNow();
    }
    tk::System& sys = tk::system();
    sys.InitCommonControls();
    const std::string arguments = tk::App::Command();
    if (!arguments.empty()) {
        power::powerActionTest(arguments, startup.version);
    }

    frmMain.load();
    tray::FillTrayRecord(startup.traydata, frmMain, frmMain.icon());
    startup.hideonclose = tk::kTrue;
    startup.inifile = tk::App::Path() + "\\" + tk::App::Title() + ".ini";

    const Position position = ReadPosition(startup.inifile);
    frmMain.setLeft(position.left);
    frmMain.setTop(position.top);
    // A position that puts the window wholly outside every monitor's work area (a monitor
    // that is gone, say) would leave the agent without a way to log in.
    if (!onSomeWorkArea(frmMain.native().frame(), tk::platform().workAreas())) {
        frmMain.setLeft(0);
        frmMain.setTop(0);
    }

    sys.SetWindowPos(frmMain.hWnd(), tk::HWND_TOPMOST, 0, 0, 0, 0, tk::SWP_NOMOVE | tk::SWP_NOSIZE);
    frmMain.show();
}

} // namespace shell
