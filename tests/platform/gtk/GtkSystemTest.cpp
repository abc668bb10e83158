// The GTK platform's system calls and the process-wide parts: the single-instance lock, sound,
// pictures, and the end of the session by a signal.

#include "GtkTestSupport.h"
#include "platform/gtk/session/InstanceLock.h"
#include "toolkit/Error.h"
#include "toolkit/Form.h"
#include "toolkit/PictureBox.h"
#include "toolkit/Platform.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform::gtk::test {
namespace {

using platform::gtk::InstanceLock;

// Each test gets the running toolkit from GtkTest and makes its calls through this one reference
// to the process-wide system object.
class System : public GtkTest {
protected:
    toolkit::System& sys = toolkit::system();
};

TEST(SingleInstance, TheLockIsHeldUntilItsHolderGoes) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Must stop the test here when the variable is unset, because building a std::string from a
    // null pointer on the next line is undefined.
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(InstanceLock::path(), std::string(runtime) + "/Orvanekf.lock");
    {
        // The block sets the lifetimes: both locks are destroyed at its end, so the lock made
        // after it must find nobody holding the file.
        InstanceLock first;
        EXPECT_FALSE(first.heldElsewhere());
        // A lock belongs to its open file, so a second one in the same process stands for a
        // second copy of the program.
        InstanceLock second;
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_FALSE(first.heldElsewhere()) << "asked once, the answer stays";
    }
    InstanceLock later;
    EXPECT_FALSE(later.heldElsewhere());
}

TEST_F(System, GetComputerNameAAsksForRoomAndReportsTheLength) {
    // Room for 15 characters and the NUL. The size goes in as the buffer's whole length and comes
    // back as the name's length without the NUL.
    char buffer[16] = {};
    toolkit::DWORD size = sizeof buffer;
    ASSERT_NE(sys.GetComputerNameA(buffer, &size), 0);
    EXPECT_EQ(size, std::strlen(buffer));
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 15u);

    // One byte short of the name and its NUL.
    const toolkit::DWORD length = size;
    // With a four-letter name the buffer has 4 bytes and the call must ask for 5. The 'x' filling
    // shows whether a refused call wrote anything.
    std::vector<char> small(length, 'x');
    toolkit::DWORD smallSize = length;
    EXPECT_EQ(sys.GetComputerNameA(small.data(), &smallSize), 0);
    EXPECT_EQ(smallSize, length + 1);
    EXPECT_EQ(small[0], 'x') << "nothing is written when it does not fit";
}

TEST_F(System, GetVersionExAChecksTheRecordsSizeAndReportsTheNtLine) {
    toolkit::OSVERSIONINFOA info{};
    // A size that is not the record's own has to be refused; the same record then passes once the
    // size is right.
    info.dwOSVersionInfoSize = 100;
    EXPECT_EQ(sys.GetVersionExA(&info), 0);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_NE(sys.GetVersionExA(&info), 0);
    EXPECT_EQ(info.dwPlatformId, toolkit::VER_PLATFORM_WIN32_NT);
    EXPECT_GT(info.dwMajorVersion, 0u);
}

TEST_F(System, ThePrivilegeCallsSucceedWithoutChangingAnything) {
    const toolkit::HANDLE process = sys.GetCurrentProcess();
    toolkit::HANDLE token = 0;
    ASSERT_NE(sys.OpenProcessToken(process, toolkit::TOKEN_ADJUST_PRIVILEGES | toolkit::TOKEN_QUERY,
                                   &token),
              0);
    toolkit::LUID luid{};
    ASSERT_NE(sys.LookupPrivilegeValueA("AGENT-PC", "SeShutdownPrivilege", &luid), 0);
    EXPECT_EQ(luid.LowPart, 19u);
    // The same luid goes into the request below, so a failed lookup that overwrote it would change
    // what is asked for there.
    EXPECT_EQ(sys.LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid), 0);

    toolkit::TOKEN_PRIVILEGES2 wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0] = {luid, toolkit::SE_PRIVILEGE_ENABLED};
    toolkit::TOKEN_PRIVILEGES2 before{};
    toolkit::DWORD length = 0;
    // The size passed is that of the record for the earlier state, and the call reports the same
    // size back through length.
    EXPECT_NE(sys.AdjustTokenPrivileges(token, 0, &wanted, sizeof before, &before, &length), 0);
    EXPECT_EQ(before.PrivilegeCount, 1u);
    EXPECT_EQ(before.Privileges[0].Luid.LowPart, 19u);
    EXPECT_EQ(length, sizeof before);
}

TEST_F(System, RegisteredMessagesKeepTheirNumberWhateverTheCase) {
    // Registered window messages have numbers from 0xC000 up, clear of those a program defines for
    // itself.
    const toolkit::UINT first = sys.RegisterWindowMessageA("OrvanekfProbe");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(sys.RegisterWindowMessageA("ORVANEKFPROBE"), first);
    EXPECT_NE(sys.RegisterWindowMessageA("AnotherProbe"), first);
    // This name has a fixed number, and it too is found in lower case.
    EXPECT_EQ(sys.RegisterWindowMessageA("taskbarcreated"), 0xC0F1u);
}

TEST_F(System, SoundsStartAtOnceAndAMissingFileIsRefusedQuietly) {
    const std::string assets = ORVANEKF_ASSETS;
    EXPECT_NE(sys.sndPlaySoundA((assets + "/msg.wav").c_str(), 3), 0);
    // A new sound replaces the one that plays, and a file that is no sound plays nothing,
    // without a word.
    EXPECT_NE(sys.sndPlaySoundA((assets + "/exit.jpg").c_str(), 3), 0);
    // The call above has already reported success, so trouble with decoding the file can only show
    // while the loop runs.
    harness->pump(500);
    EXPECT_EQ(sys.sndPlaySoundA((harness->folder() + "\\missing.wav").c_str(), 3), 0);
    EXPECT_NE(sys.sndPlaySoundA((assets + "/msg.wav").c_str(), 3), 0);
    EXPECT_NE(sys.sndPlaySoundA(nullptr, 0), 0);
}

TEST_F(System, APictureBoxTakesPicturesAndKeepsItsOwnWhenAFileFails) {
    class PictureForm : public toolkit::Form {
    public:
        PictureForm() : toolkit::Form({"Picture probe", 3000, 2000, toolkit::IconId::Normal}) {}
        toolkit::PictureBox picture{*this, 0, 0, 495, 375};
    } form;
    const std::string notAPicture = harness->folder() + "/notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadPicture reads it.
    std::ofstream(notAPicture) << "not a picture";

    EXPECT_FALSE(form.picture.hasPicture());
    EXPECT_THROW(form.picture.loadPicture(harness->folder() + "\\missing.jpg"), toolkit::Error);
    EXPECT_FALSE(form.picture.hasPicture());
    EXPECT_NO_THROW(form.picture.loadPicture(std::string(ORVANEKF_ASSETS) + "/exit.jpg"));
    EXPECT_TRUE(form.picture.hasPicture());
    // This failure comes after a good load, unlike the missing file above: the box must still hold
    // exit.jpg rather than become empty.
    EXPECT_THROW(form.picture.loadPicture(notAPicture), toolkit::Error);
    EXPECT_TRUE(form.picture.hasPicture());
}

// A window procedure that says what it sees of the session's end on standard error, for the
// death tests below, which only see the dying process's output.
toolkit::LONG_PTR g_toolkitProc = 0;
// Set by endBySignal before the signal is raised. It is a global because a window procedure is a
// plain function with no room for test state.
bool g_endAtQuery = false;

toolkit::LRESULT sessionProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                             toolkit::LPARAM lParam) {
    if (msg == toolkit::WM_QUERYENDSESSION) {
        std::fputs("query-end-session\n", stderr);
        if (g_endAtQuery) {
            // The expected output has no end-session line in this case, so the process must be
            // gone before WM_ENDSESSION is sent.
            toolkit::platform().endNow();
        }
    } else if (msg == toolkit::WM_ENDSESSION) {
        std::fprintf(stderr, "end-session %d\n", static_cast<int>(wParam));
    }
    // Everything still goes on to the form's own procedure, so the probe only watches and the
    // answer to the query stays the toolkit's.
    return toolkit::system().CallWindowProcA(g_toolkitProc, hWnd, msg, wParam, lParam);
}

// The parameter is the number of the signal to raise.
class SessionEnd : public GtkTest, public ::testing::WithParamInterface<int> {
protected:
    // The threadsafe style starts the test program afresh for the child instead of going on from a
    // bare fork, which is unreliable once a process has several threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Runs only in the death test's child and never returns: either the signal ends the process
    // while the loop is pumped, or the last lines end it with code 3.
    void endBySignal(bool endAtQuery) {
        class SessionForm : public toolkit::Form {
        public:
            SessionForm() : toolkit::Form({"Session probe", 3000, 2000, toolkit::IconId::Normal}) {}
        } form;
        g_endAtQuery = endAtQuery;
        // The old procedure has to be saved before the new one is set, since sessionProc passes
        // every message on through it.
        g_toolkitProc = toolkit::system().GetWindowLongA(form.hWnd(), toolkit::GWL_WNDPROC);
        toolkit::system().SetWindowLongA(form.hWnd(), toolkit::GWL_WNDPROC,
                                         reinterpret_cast<toolkit::LONG_PTR>(&sessionProc));
        // Without a handler the signal's default action would kill the child here, which is not an
        // exit with code 0, so the test would fail.
        std::raise(GetParam());
        harness->pump(3000);
        std::fputs("still running\n", stderr);
        std::exit(3);
    }
};

TEST_P(SessionEnd, ASignalAsksEveryWindowThenEndsTheProgram) {
    // The pattern may start anywhere in the child's output but must reach its end, so a later
    // "still running" fails it, as does a second end-session line.
    EXPECT_EXIT(endBySignal(false), ::testing::ExitedWithCode(0),
                "query-end-session\nend-session 1\n$");
}

TEST_P(SessionEnd, AWindowThatEndsAtTheQueryEndsItThere) {
    EXPECT_EXIT(endBySignal(true), ::testing::ExitedWithCode(0), "query-end-session\n$");
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& signal) {
                             // The names must differ within the suite. Any signal other than
                             // SIGTERM is named HUP, so adding a third one needs a new case here.
                             return signal.param == SIGTERM ? "TERM" : "HUP";
                         });

} // namespace
} // namespace platform::gtk::test
