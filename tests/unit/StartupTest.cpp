// The start-up sequence: one copy at a time, the power-action test only with arguments, the
// login window loaded, subclassed, placed where it last stood and shown above the others.

#include "ClientFixture.h"
#include "common/TrayRecord.h"
#include "loginwindow/Module1.h"

namespace app::test {
namespace {

using platform::sim::End;
using platform::sim::GetPrivateProfileStringA;
using platform::sim::InitCommonControls;
using platform::sim::Kind;
using platform::sim::kind;
using platform::sim::Navigate;
using platform::sim::SetWindowLongA;
using platform::sim::SetWindowPos;
using platform::sim::Shell_NotifyIconA;
using platform::sim::WindowCreated;
using platform::sim::WindowShown;

// The key a GetPrivateProfileStringA call asks for.
auto readsKey(const char* key) {
    return [key](const GetPrivateProfileStringA& e) { return e.key == key; };
}

TEST(Startup, RunsItsStepsInOrder) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    platform::sim::SimPlatform& sim = f.sim;
    const platform::sim::SimLog& log = sim.log();

    const long init = log.indexOf<InitCommonControls>();
    const long readServer = log.indexOf<GetPrivateProfileStringA>(readsKey("Address"));
    const long create = log.indexOf<WindowCreated>(
        [](const WindowCreated& e) { return e.caption == "Orvane在线客服客户端"; });
    const long subclass = log.indexOf<SetWindowLongA>();
    const long navigate =
        log.indexOf<Navigate>([](const Navigate& e) { return e.url == kLoginPage; });
    const long readLeft = log.indexOf<GetPrivateProfileStringA>(readsKey("Left"));
    const long readTop = log.indexOf<GetPrivateProfileStringA>(readsKey("Top"));
    const long topmost = log.indexOf<SetWindowPos>();
    const long show = log.indexOf<WindowShown>();
    for (long at :
         {init, readServer, create, subclass, navigate, readLeft, readTop, topmost, show}) {
        EXPECT_GE(at, 0);
    }
    // The address is read before the login window loads, since its load step needs it.
    EXPECT_LT(init, readServer);
    EXPECT_LT(readServer, create);
    EXPECT_LT(init, create);
    EXPECT_LT(create, subclass);
    EXPECT_LT(subclass, navigate);
    EXPECT_LT(navigate, readLeft);
    EXPECT_LT(readLeft, readTop);
    EXPECT_LT(readTop, topmost);
    EXPECT_LT(topmost, show);

    const toolkit::HWND hWnd = f.loginHandle();
    EXPECT_EQ(*log.all<SetWindowPos>().front(),
              (SetWindowPos{hWnd, toolkit::HWND_TOPMOST, 0, 0, 0, 0,
                            toolkit::SWP_NOMOVE | toolkit::SWP_NOSIZE}));
    EXPECT_TRUE(f.loginWindow().topmost);
    EXPECT_TRUE(f.loginWindow().visible());
    EXPECT_EQ(f.client->startup.hideonclose, toolkit::kTrue);
    EXPECT_EQ(f.client->startup.inifile, sim.appPath() + "\\Orvanekf.ini");
    EXPECT_EQ(
        *log[readLeft].as<GetPrivateProfileStringA>(),
        (GetPrivateProfileStringA{"Position", "Left", "0", 255, sim.appPath() + "\\Orvanekf.ini"}));
    // The window procedure was replaced by the client's, and the old one kept.
    EXPECT_EQ(toolkit::system().GetWindowLongA(hWnd, toolkit::GWL_WNDPROC),
              reinterpret_cast<toolkit::LONG_PTR>(&loginwindow::Module1::WindowProc));
    EXPECT_NE(loginwindow::Module1::oldwndproc, 0);
}

TEST(Startup, FillsTheTrayRecordFromTheLoadedLoginWindow) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    const common::TrayRecord& t = f.client->startup.traydata;
    EXPECT_EQ(trayFields(t), f.designedTrayFields());
    std::string expected = "Orvane在线客服客户端";
    expected += '\0';
    expected.append(64 - 14, ' ');
    EXPECT_EQ(t.szTip, expected);
    // Nothing is handed to the shell before the login.
    EXPECT_TRUE(f.sim.log().all<Shell_NotifyIconA>().empty());
}

TEST(Startup, ASecondCopyEndsBeforeAnything) {
    for (const std::string arguments : {"", "shutdown", "reboot force"}) {
        SCOPED_TRACE(arguments);
        platform::sim::Options options;
        options.prevInstance = true;
        options.commandLine = arguments;
        ClientFixture f(options);
        EXPECT_FALSE(f.start());
        EXPECT_TRUE(f.sim.ended());
        // Nothing but the request to the running copy to show itself comes before the end: no
        // window, no settings file, no command line.
        EXPECT_EQ(f.sim.log().kinds(),
                  (std::vector<Kind>{kind<platform::sim::RegisterWindowMessageA>(),
                                     kind<platform::sim::SendMessageTimeoutA>(), kind<End>()}))
            << f.sim.log();
    }
}

TEST(Startup, OnlyTheLoginWatchRunsAfterTheLoad) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    loginwindow::frmMain& m = f.client->frmMain;
    EXPECT_FALSE(m.Timer1.enabled());
    EXPECT_FALSE(m.Timer2.enabled());
    EXPECT_FALSE(m.Timer3.enabled());
    EXPECT_TRUE(m.Timer4.enabled());
    EXPECT_EQ(f.loginWindow().activeTimers().size(), 1u);
    EXPECT_EQ(m.Timer1.interval(), 500u);
    EXPECT_EQ(m.Timer2.interval(), 2000u);
    EXPECT_EQ(m.Timer3.interval(), 1000u);
    EXPECT_EQ(m.Timer4.interval(), 1000u);

    EXPECT_FALSE(m.mnuPopup.visible());
    EXPECT_EQ(m.mnuPopup.caption(), "&Popup");
    for (toolkit::MenuItem* item : {&m.mnuPopupHide, &m.mnuPopupShow, &m.mnuPopupSep0,
                                    &m.mnuPopupTurnOFF, &m.mnuPopupSep1, &m.mnuPopupExit}) {
        EXPECT_TRUE(item->enabled()) << item->caption();
    }
    EXPECT_EQ(m.Text1.text(), "");
    EXPECT_EQ(m.alert.noplay, 0);
    EXPECT_EQ(m.alert.smlan, 0);
    EXPECT_EQ(m.alert.blinkphase, 0);
    // The console and the icon holder are not loaded until they are used.
    EXPECT_FALSE(f.client->Form2.isLoaded());
    EXPECT_FALSE(f.client->Form1.isLoaded());
}

TEST(Startup, WindowsHaveTheirDesignedClientAreas) {
    platform::sim::Options options;
    options.twipsPerPixelX = options.twipsPerPixelY = 12;
    ClientFixture f(options);
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.loginWindow().spec().clientWidth, 405);
    EXPECT_EQ(f.loginWindow().spec().clientHeight, 280);
    platform::sim::SimWindow& console = *f.sim.window(f.client->Form2.hWnd());
    EXPECT_EQ(console.spec().caption, "Orvane在线客服");
    EXPECT_EQ(console.spec().clientWidth, 1130);
    EXPECT_EQ(console.spec().clientHeight, 700);
    EXPECT_EQ(console.spec().icon, toolkit::IconId::Normal);
}

} // namespace
} // namespace app::test
