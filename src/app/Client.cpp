#include "Client.h"

#include "SecondStart.h"
#include "StartLine.h"
#include "common/BaseAddress.h"
#include "common/ConsoleZoom.h"
#include "common/Policies.h"
#include "common/Settings.h"
#include "power/PowerActions.h"
#include "toolkit/App.h"
#include "toolkit/Platform.h"

namespace app {

namespace {

bool onSomeWorkArea(const toolkit::PixelRect& window,
                    const std::vector<toolkit::PixelRect>& areas) {
    for (const toolkit::PixelRect& area : areas) {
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
Client::Client()
    : Form2(startup.alerts), tray(startup.traydata, frmMain), frmMain(startup, tray, Form2, Form1) {
}

void Client::Main() {
    if (toolkit::App::prevInstance()) {
        askRunningCopyToShow();
        toolkit::App::endNow();
    }
    toolkit::System& sys = toolkit::system();
    sys.InitCommonControls();
    const std::string arguments = toolkit::App::commandLine();
    if (!arguments.empty()) {
        power::powerActionTest(arguments, startup.version);
    }

    // The help desk's address is needed by the login window's load step, so the settings file
    // is named, and its address read, before the window loads.
    // The agent's own file is the one beside the client unless the agent cannot write there.
    startup.inifile = toolkit::platform().agentSettingsFile(toolkit::App::path() + "\\" +
                                                            toolkit::App::title() + ".ini");
    const common::Policies policies = common::Policies::read();
    chooseServer(policies);
    // After the power actions and a second start, which end without being a run of the client.
    toolkit::platform().logEvent(startLine(startup));
    startup.alerts = common::ReadAlertSettings(startup.inifile,
                                               toolkit::platform().sharedSettingsFile(), policies);
    frmMain.useAlertSettings(startup.alerts);
    Form2.useSettings(startup.inifile, common::ReadConsoleZoom(startup.inifile));

    frmMain.load();
    common::FillTrayRecord(startup.traydata, frmMain, frmMain.icon());
    startup.hideonclose = toolkit::kTrue;

    const common::Position position = common::ReadPosition(startup.inifile);
    frmMain.setLeft(position.left);
    frmMain.setTop(position.top);
    // A position that puts the window wholly outside every monitor's work area (a monitor
    // that is gone, say) would leave the agent without a way to log in.
    if (!onSomeWorkArea(frmMain.native().frame(), toolkit::platform().workAreas())) {
        frmMain.setLeft(0);
        frmMain.setTop(0);
    }

    sys.SetWindowPos(frmMain.hWnd(), toolkit::HWND_TOPMOST, 0, 0, 0, 0,
                     toolkit::SWP_NOMOVE | toolkit::SWP_NOSIZE);
    frmMain.show();
}

void Client::chooseServer(const common::Policies& policies) {
    startup.serverSetting = common::ChooseServerSetting(policies, startup.inifile,
                                                        toolkit::platform().sharedSettingsFile());
    startup.server =
        startup.serverSetting.value.empty()
            ? common::ParsedAddress{common::defaultAddress(), common::AddressFault::None}
            : common::parseAddress(startup.serverSetting.value);
    // A setting that does not parse leaves no base address at all, so that nothing the client
    // builds from it can reach a help desk the agent did not name.
    common::useBaseAddress(startup.server.address);
}

} // namespace app
