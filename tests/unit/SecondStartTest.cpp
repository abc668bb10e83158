// A second start: before it ends at once, it asks the running copy to show itself; the running
// copy shows the console after the login, as a double click on the tray icon does, and the login
// window before it.

#include "ClientFixture.h"
#include "loginwindow/ShowYourself.h"

namespace app::test {
namespace {

using platform::sim::BroughtToFront;
using platform::sim::End;
using platform::sim::Kind;
using platform::sim::RegisterWindowMessageA;
using platform::sim::SendMessageTimeoutA;
using platform::sim::SetForegroundWindow;

// The outcome must not depend on the other copy: with or without an answer the same three calls
// are logged, and the second start is over.
TEST(SecondStart, AsksTheRunningCopyToShowItselfThenEndsWhetherItAnswersOrNot) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "the running copy answers" : "the running copy does not answer");
        platform::sim::Options options;
        options.prevInstance = true;
        ClientFixture f(options);
        f.sim.otherCopyAnswers = answers;
        EXPECT_FALSE(f.start());
        EXPECT_TRUE(f.sim.ended());
        const auto& log = f.sim.log();
        // Exactly three entries also rules out a window or a tray icon made on the way.
        ASSERT_EQ(log.size(), 3u) << log;
        EXPECT_EQ(*log[0].as<RegisterWindowMessageA>(),
                  (RegisterWindowMessageA{"Orvanekf.ShowYourself"}));
        // The second copy does not know the first one's window, so it broadcasts. A registered
        // message has the same number in every program that registers the same text. The time
        // limit of 2000 ms and SMTO_ABORTIFHUNG keep a hung window from holding up the end.
        EXPECT_EQ(*log[1].as<SendMessageTimeoutA>(),
                  (SendMessageTimeoutA{toolkit::HWND_BROADCAST,
                                       f.sim.registeredMessage("Orvanekf.ShowYourself"), 0, 0,
                                       toolkit::SMTO_ABORTIFHUNG, 2000}));
        EXPECT_EQ(log[2].kind(), platform::sim::kind<End>());
    }
}

TEST(SecondStart, BeforeTheLoginTheLoginWindowComesBackInFrontWithTheFocus) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    f.sim.minimise(f.loginHandle());
    ASSERT_EQ(f.loginWindow().windowState(), 1);
    // Marks the log before the broadcast, to tell its effects from those of the start.
    const std::size_t from = f.sim.log().size();
    f.sim.broadcast(loginwindow::kShowYourselfMessage);
    EXPECT_EQ(f.loginWindow().windowState(), 0);
    EXPECT_TRUE(f.loginWindow().visible());
    EXPECT_TRUE(f.loginWindow().topmost);
    const auto& log = f.sim.log();
    // A missing call gives -1, which is below any index and fails too; the cast keeps the
    // comparison signed.
    EXPECT_GE(log.indexOf<BroughtToFront>([&](const auto& e) { return e.hWnd == f.loginHandle(); }),
              static_cast<long>(from));
    // Being in front and having the focus are separate calls, so both are checked.
    EXPECT_EQ(log.all<SetForegroundWindow>().back()->hWnd, f.loginHandle());
    EXPECT_EQ(f.sim.foreground, f.loginHandle());
    // The request must not open the console ahead of the login.
    EXPECT_FALSE(f.client->Form2.isLoaded());
    // A login window that is shown already is only brought to the front again.
    f.sim.broadcast(loginwindow::kShowYourselfMessage);
    EXPECT_EQ(f.loginWindow().windowState(), 0);
    EXPECT_TRUE(f.loginWindow().visible());
    EXPECT_FALSE(f.sim.ended());
}

TEST(SecondStart, AfterTheLoginTheConsoleOpensAsADoubleClickOnTheIconOpensIt) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.minimise(f.client->Form2.hWnd());
    ASSERT_FALSE(f.console()->visible());
    std::size_t from = f.sim.log().size();
    f.sim.broadcast(loginwindow::kShowYourselfMessage);
    std::vector<Kind> byMessage = f.sim.log().kinds(from);
    // The second start's line in the support log is all that the double click does not do.
    EXPECT_EQ(std::erase(byMessage, platform::sim::kind<platform::sim::LogEvent>()), 1u);
    EXPECT_TRUE(f.console()->visible());
    EXPECT_EQ(f.sim.log().all<platform::sim::Navigate>().back()->url, kMainPage);
    EXPECT_FALSE(f.loginWindow().visible());

    f.sim.minimise(f.client->Form2.hWnd());
    from = f.sim.log().size();
    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    EXPECT_EQ(byMessage, f.sim.log().kinds(from));

    // A closed console is created anew.
    f.sim.clickCloseBox(f.client->Form2.hWnd());
    ASSERT_FALSE(f.client->Form2.isLoaded());
    f.sim.broadcast(loginwindow::kShowYourselfMessage);
    ASSERT_NE(f.console(), nullptr);
    EXPECT_TRUE(f.console()->visible());
}

TEST(SecondStart, OtherRegisteredMessagesAreNotTheRequest) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // Hidden first, so that a console opened by mistake would show.
    f.sim.minimise(f.client->Form2.hWnd());
    f.sim.broadcast("Orvanekf.SomethingElse");
    EXPECT_FALSE(f.console()->visible());
    // The two texts have different numbers, so the client can tell the messages apart by number.
    EXPECT_NE(f.sim.registeredMessage("Orvanekf.SomethingElse"),
              f.sim.registeredMessage(loginwindow::kShowYourselfMessage));
}

} // namespace
} // namespace app::test
