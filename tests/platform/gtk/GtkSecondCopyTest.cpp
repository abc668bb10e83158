// A broadcast of a registered message between copies of the client: the copy that holds the
// instance lock owns org.orvanekf.Client on the session bus, and a second copy's broadcast
// (tests/platform/gtk/probe/BroadcastProbe.cpp, a process of its own) reaches the first copy's
// windows through it, or returns 0 when nobody answers in time.

#include "GtkTestSupport.h"
#include "platform/gtk/session/ClientBusName.h"
#include "platform/gtk/session/InstanceLock.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::gtk::test {
namespace {

constexpr const char* kShowYourself = "Orvanekf.ShowYourself";

struct Seen {
    toolkit::HWND hWnd;
    toolkit::UINT msg;
};
std::vector<Seen> g_seen;
toolkit::LONG_PTR g_previous = 0;
constexpr toolkit::LRESULT kAnswer = 42;

toolkit::LRESULT recordingProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                               toolkit::LPARAM lParam) {
    if (msg >= 0xC000) {
        g_seen.push_back({hWnd, msg});
        // As the login window answers a second start: in front (a hidden window stays so).
        toolkit::system().SetForegroundWindow(hWnd);
        return kAnswer;
    }
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

class TestForm : public toolkit::Form {
public:
    explicit TestForm(const char* caption = "Copy probe")
        : toolkit::Form({caption, 3000, 2000, toolkit::IconId::Normal}) {
        toolkit::System& sys = toolkit::system();
        g_previous = sys.GetWindowLongA(hWnd(), toolkit::GWL_WNDPROC);
        sys.SetWindowLongA(hWnd(), toolkit::GWL_WNDPROC,
                           reinterpret_cast<toolkit::LONG_PTR>(&recordingProc));
    }
};

class SecondCopy : public GtkTest {
protected:
    SecondCopy() {
        g_seen.clear();
        // Registered before the message, so that its number here differs from the second
        // copy's, where it is the first: what the copies share is the name.
        toolkit::system().RegisterWindowMessageA("Orvanekf.SomethingElse");
        showYourself = toolkit::system().RegisterWindowMessageA(kShowYourself);
    }

    // Makes this process the running copy and waits until it owns its name.
    void becomeTheRunningCopy() {
        ASSERT_FALSE(platform().prevInstance());
        ASSERT_TRUE(harness->pumpUntil(
            [&] { return platform().clientBusName() && platform().clientBusName()->owned(); },
            5000));
    }

    // Runs a command to its end and gives its output; the main loop runs meanwhile when
    // `answering`, and is held up otherwise, as in a copy that does not answer.
    std::string finish(std::vector<std::string> command, bool answering,
                       const std::vector<std::pair<std::string, std::string>>& env = {}) {
        std::vector<gchar*> argv;
        for (std::string& word : command) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        gchar** envp = g_get_environ();
        for (const auto& [name, value] : env) {
            envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
        }
        GPid pid = 0;
        int out = -1;
        const bool started = g_spawn_async_with_pipes(
            nullptr, argv.data(), envp,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr,
            nullptr, &pid, nullptr, &out, nullptr, nullptr);
        g_strfreev(envp);
        if (!started) {
            return "(not started)";
        }
        if (answering) {
            harness->pumpUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, kPatienceMs);
        } else {
            waitpid(pid, nullptr, 0);
        }
        std::string output;
        char buffer[256];
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
        close(out);
        if (!output.empty() && output.back() == '\n') {
            output.pop_back();
        }
        return output;
    }
    std::vector<std::string> probe(const std::string& timeoutMs,
                                   const std::string& message = kShowYourself) {
        return {ORVANEKF_BROADCAST_PROBE, message, timeoutMs};
    }
    std::size_t seen(toolkit::HWND hWnd) const {
        return static_cast<std::size_t>(std::count_if(g_seen.begin(), g_seen.end(), [&](Seen s) {
            return s.hWnd == hWnd && s.msg == showYourself;
        }));
    }

    toolkit::UINT showYourself = 0;
    TestForm form;
    TestForm other;
};

TEST_F(SecondCopy, ItsBroadcastReachesEveryWindowOfTheRunningCopyByTheMessagesName) {
    becomeTheRunningCopy();
    EXPECT_EQ(finish(probe("2000"), true), "second 1");
    ASSERT_TRUE(harness->pumpUntil([&] { return seen(form.hWnd()) && seen(other.hWnd()); }, 5000));
    harness->pump(100);
    EXPECT_EQ(seen(form.hWnd()), 1u);
    EXPECT_EQ(seen(other.hWnd()), 1u);
    EXPECT_EQ(g_seen.size(), 2u) << "no other message";
}

TEST_F(SecondCopy, AnyOtherMessageNameIsRefusedReachesNoWindowAndRegistersNothing) {
    becomeTheRunningCopy();
    toolkit::System& sys = toolkit::system();
    const toolkit::UINT before = sys.RegisterWindowMessageA("Orvanekf.Before");
    // A forged new taskbar would have the client believe its tray had gone.
    for (const std::string& name : {std::string("TaskbarCreated"), std::string("Orvanekf.Forged"),
                                    std::string("orvanekf.showyourself ")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(finish(probe("2000", name), true), "second 0");
    }
    // Any program on the bus, with the method's own arguments.
    const std::string forged =
        finish({"gdbus", "call", "--session", "--dest", ClientBusName::kName, "--object-path",
                ClientBusName::kPath, "--method",
                std::string(ClientBusName::kInterface) + ".Deliver", "TaskbarCreated", "{}"},
               true);
    EXPECT_EQ(forged, "") << "gdbus prints a reply only to a call that was taken";
    harness->pump(200);
    EXPECT_TRUE(g_seen.empty());
    // No name was registered in between.
    EXPECT_EQ(sys.RegisterWindowMessageA("Orvanekf.After"), before + 1);
    // The request to show the client still goes through.
    EXPECT_EQ(finish(probe("2000"), true), "second 1");
    ASSERT_TRUE(harness->pumpUntil([&] { return seen(form.hWnd()) == 1; }, 5000));
}

TEST_F(SecondCopy, ItsActivationTokenReachesTheRunningCopysPresentCall) {
    becomeTheRunningCopy();
    TestForm shown("Presented probe");
    shown.show();
    unsigned long window = 0;
    ASSERT_TRUE(harness->pumpUntil([&] { return (window = findWindow("Presented probe")) != 0; },
                                   kPatienceMs));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        std::string presented; // the startup id the X11 window is presented with
    };
    const std::vector<Case> cases = {
        {"a launcher's startup id",
         {{"DESKTOP_STARTUP_ID", "launcher-1_TIME4242"}},
         "launcher-1_TIME4242"},
        {"a Wayland token alone", {{"XDG_ACTIVATION_TOKEN", "wayland-token-2"}}, "wayland-token-2"},
        {"both: X11 takes its own",
         {{"XDG_ACTIVATION_TOKEN", "wayland-token-3"}, {"DESKTOP_STARTUP_ID", "launcher-3"}},
         "launcher-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        EXPECT_EQ(finish(probe("2000"), true, c.env), "second 1");
        ASSERT_TRUE(harness->pumpUntil([&] { return seen(shown.hWnd()) == 1; }, 5000));
        EXPECT_TRUE(harness->pumpUntil(
            [&] {
                return property(window, "_NET_STARTUP_ID").find('"' + c.presented + '"') !=
                       std::string::npos;
            },
            5000))
            << property(window, "_NET_STARTUP_ID");
    }
}

TEST_F(SecondCopy, ARunningCopyThatDoesNotAnswerInTimeGivesZero) {
    becomeTheRunningCopy();
    // This process's main loop does not run until the probe has ended.
    EXPECT_EQ(finish(probe("300"), false), "second 0");
}

TEST_F(SecondCopy, WithoutARunningCopyOnTheBusTheBroadcastGivesZero) {
    // The lock is held by flock(1), whose child opens it anew, and nobody owns the name.
    EXPECT_EQ(
        finish({"flock", InstanceLock::path(), ORVANEKF_BROADCAST_PROBE, kShowYourself, "2000"},
               true),
        "second 0");
    // A running copy that owns its name on a bus the second copy cannot reach.
    becomeTheRunningCopy();
    EXPECT_EQ(finish(probe("2000"), true,
                     {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvanekf-bus"}}),
              "second 0");
    harness->pump(100);
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(SecondCopy, WithNoOtherCopyABroadcastReachesThisProcesssOwnWindowsAtOnce) {
    // The probe alone is the only copy.
    EXPECT_EQ(finish(probe("2000"), true), "first 1");

    becomeTheRunningCopy();
    toolkit::System& sys = toolkit::system();
    toolkit::DWORD_PTR result = 7;
    EXPECT_NE(sys.SendMessageTimeoutA(toolkit::HWND_BROADCAST, showYourself, 0, 0,
                                      toolkit::SMTO_ABORTIFHUNG, 2000, &result),
              0);
    EXPECT_EQ(seen(form.hWnd()), 1u);
    EXPECT_EQ(seen(other.hWnd()), 1u);

    // To one window: its procedure's answer.
    EXPECT_NE(sys.SendMessageTimeoutA(form.hWnd(), showYourself, 0, 0, toolkit::SMTO_ABORTIFHUNG,
                                      2000, &result),
              0);
    EXPECT_EQ(result, static_cast<toolkit::DWORD_PTR>(kAnswer));
    EXPECT_EQ(sys.SendMessageTimeoutA(0xDEAD0, showYourself, 0, 0, toolkit::SMTO_ABORTIFHUNG, 2000,
                                      &result),
              0);
}

} // namespace
} // namespace platform::gtk::test
