// The login window's window procedure, its exit command and its close handling.

#include "ClientFixture.h"
#include "loginwindow/Module1.h"

namespace app::test {
namespace {

using platform::sim::End;
using platform::sim::kind;
using platform::sim::Kind;
using platform::sim::SetWindowLongA;
using platform::sim::Shell_NotifyIconA;
using platform::sim::WritePrivateProfileStringA;

// Stands in for the procedure the client replaced, to see what reaches it.
struct Previous {
    // Static because a window procedure is a plain function address with no object behind it. The
    // list therefore outlives a test, and whoever installs proc has to clear it first.
    static inline std::vector<
        std::tuple<toolkit::HWND, toolkit::UINT, toolkit::WPARAM, toolkit::LPARAM>>
        seen;
    static toolkit::LRESULT proc(toolkit::HWND h, toolkit::UINT m, toolkit::WPARAM w,
                                 toolkit::LPARAM l) {
        // Each message is stored whole and in order of arrival, so a changed argument, a dropped
        // message or a doubled one shows up when the list is compared.
        seen.emplace_back(h, m, w, l);
        // A fixed result the test can recognise: getting it back from send shows that the previous
        // procedure's answer is returned too.
        return 0x5A5A;
    }
};

TEST(WindowProc, TheSessionsEndEndsTheClientAtOnceWithNothingWritten) {
    struct Case {
        toolkit::UINT msg;
        toolkit::WPARAM wParam;
    };
    // The query ends the client whatever its wParam, but WM_ENDSESSION does so only with a nonzero
    // one. With 0 it is passed on like any other message, as the next test checks.
    for (const Case c : {Case{toolkit::WM_QUERYENDSESSION, 0}, Case{toolkit::WM_QUERYENDSESSION, 1},
                         Case{toolkit::WM_ENDSESSION, 1}}) {
        SCOPED_TRACE(c.msg);
        // A new client for each case, since the message ends the one it is sent to.
        ClientFixture f;
        ASSERT_TRUE(f.startAndLogin());
        // The log's size is also the index of the next entry: the support log's line lands at
        // before, the end at before + 1.
        const std::size_t before = f.sim.log().size();
        f.sim.send(f.loginHandle(), c.msg, c.wParam, 0);
        EXPECT_TRUE(f.sim.ended());
        // The end, and its line in the support log, were all that happened: no position
        // saved, no icon removed.
        ASSERT_EQ(f.sim.log().size(), before + 2) << f.sim.log();
        const platform::sim::LogEvent* line = f.sim.log()[before].as<platform::sim::LogEvent>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text, "end (the session ends)");
        EXPECT_EQ(f.sim.log().back().kind(), kind<End>());
        EXPECT_FALSE(f.fileExists("Orvanekf.ini"));
        EXPECT_EQ(f.sim.trayIcons().size(), 1u);
    }
}

TEST(WindowProc, EveryOtherMessageReachesThePreviousProcedureUnchanged) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    // The address belongs to the module, not to the fixture, so it is put back at the end of the
    // test. ExitClient also relies on it to restore the window's procedure.
    const toolkit::LONG_PTR saved = loginwindow::Module1::oldwndproc;
    loginwindow::Module1::oldwndproc = reinterpret_cast<toolkit::LONG_PTR>(&Previous::proc);
    Previous::seen.clear();
    const toolkit::HWND h = f.loginHandle();
    // The values of -1 and -2 set the high bits of both parameters, so a parameter cut to a
    // narrower type on the way would no longer compare equal.
    const std::vector<std::tuple<toolkit::HWND, toolkit::UINT, toolkit::WPARAM, toolkit::LPARAM>>
        messages = {
            {h, toolkit::WM_ENDSESSION, 0, 0},
            {h, toolkit::WM_MOUSEMOVE, 1, toolkit::WM_LBUTTONDOWN},
            {h, 0x8001, static_cast<toolkit::WPARAM>(-1), static_cast<toolkit::LPARAM>(-2)},
            {h, toolkit::WM_TIMER, 77, 0x12345678},
        };
    for (const auto& [hWnd, msg, w, l] : messages) {
        EXPECT_EQ(f.sim.send(hWnd, msg, w, l), 0x5A5A);
    }
    EXPECT_EQ(Previous::seen, messages);
    EXPECT_FALSE(f.sim.ended());
    loginwindow::Module1::oldwndproc = saved;
}

TEST(ExitClient, RemovesTheIconSavesThePositionRestoresTheProcedureAndEnds) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.client->frmMain.setLeft(300);
    f.client->frmMain.setTop(600);
    const std::size_t from = f.sim.log().size();
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    EXPECT_EQ(f.client->startup.hideonclose, toolkit::kFalse);

    // The order matters: the two profile writes are Left and Top, and the window gets its old
    // procedure back before the end. The list covers everything logged since from, so one extra
    // call fails the test too.
    const std::vector<Kind> expected = {kind<platform::sim::LogEvent>(),
                                        kind<Shell_NotifyIconA>(),
                                        kind<WritePrivateProfileStringA>(),
                                        kind<WritePrivateProfileStringA>(),
                                        kind<SetWindowLongA>(),
                                        kind<End>()};
    ASSERT_EQ(f.sim.log().kinds(from), expected);
    EXPECT_EQ(f.sim.log()[from].as<platform::sim::LogEvent>()->text, "end (Exit)");
    const Shell_NotifyIconA* remove = f.sim.log()[from + 1].as<Shell_NotifyIconA>();
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->message, toolkit::NIM_DELETE);
    EXPECT_TRUE(f.sim.trayIcons().empty());
    EXPECT_EQ(f.readFile("Orvanekf.ini"), "[Position]\r\nLeft=300\r\nTop=600\r\n");
    EXPECT_EQ(toolkit::system().GetWindowLongA(f.loginHandle(), toolkit::GWL_WNDPROC),
              loginwindow::Module1::oldwndproc);
}

TEST(ExitClient, EndsWhileTheLoginWindowIsMinimisedWithoutSaving) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // State 1 is minimised. The exit must still go through, but with no position written the file
    // is never created.
    f.sim.guard([&] { f.client->frmMain.setWindowState(1); });
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    EXPECT_TRUE(f.sim.ended());
    EXPECT_FALSE(f.fileExists("Orvanekf.ini"));
}

TEST(CloseRequest, BeforeTheLoginEndsTheClientAndSavesThePosition) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    // Only Left is moved, so the Top=0 expected below is the position the window started with.
    f.client->frmMain.setLeft(1500);
    f.sim.clickCloseBox(f.loginHandle());
    EXPECT_TRUE(f.sim.ended());
    EXPECT_EQ(f.readFile("Orvanekf.ini"), "[Position]\r\nLeft=1500\r\nTop=0\r\n");
}

TEST(CloseRequest, WithTheTrayIconOnlyHidesTheWindow) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // The login has hidden this window, so it must be shown again before its close box can be what
    // hides it.
    f.client->frmMain.show();
    f.sim.clickCloseBox(f.loginHandle());
    EXPECT_FALSE(f.sim.ended());
    EXPECT_TRUE(f.client->frmMain.isLoaded());
    EXPECT_FALSE(f.loginWindow().visible());
    // State 0 is the normal one: the window is hidden, not minimised.
    EXPECT_EQ(f.loginWindow().windowState(), 0);
    EXPECT_EQ(f.sim.trayIcons().size(), 1u);
    EXPECT_FALSE(f.fileExists("Orvanekf.ini"));
    // The poll goes on.
    const long polls = f.sim.transfer(f.loginHandle())->requestCount();
    f.sim.advance(6000);
    EXPECT_GT(f.sim.transfer(f.loginHandle())->requestCount(), polls);
}

} // namespace
} // namespace app::test
