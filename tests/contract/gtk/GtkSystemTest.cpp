// The GTK platform's system calls and the process-wide parts: the single-instance lock, sound,
// pictures, and the end of the session by a signal.

#include "GtkTestSupport.h"
#include "platform/gtk/InstanceLock.h"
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

namespace gtktest {
namespace {

using orvanekf::gtk::InstanceLock;

// The fixture for the tests that call the system interface directly. sys is bound after GtkTest's
// constructor has run, so tk::system() is not asked for before the base fixture exists.
class System : public GtkTest {
protected:
    tk::System& sys = tk::system();
};

// Needs no fixture: the locks are plain objects whose lifetime is the scope they stand in. The
// inner block holds two at once, and the one made after it shows that destruction gives the lock
// back.
TEST(SingleInstance, TheLockIsHeldUntilItsHolderGoes) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An assertion rather than an expectation, because the next line builds a std::string from
    // this pointer, which must not be null.
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(InstanceLock::path(), std::string(runtime) + "/Orvanekf.lock");
    {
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

// size goes in as the room in the buffer and comes out as the length without the NUL, or as the
// room needed when the call fails. The 16 bytes hold the longest name, 15 characters, and its NUL.
TEST_F(System, GetComputerNameAAsksForRoomAndReportsTheLength) {
    char buffer[16] = {};
    tk::DWORD size = sizeof buffer;
    ASSERT_NE(sys.GetComputerNameA(buffer, &size), 0);
    EXPECT_EQ(size, std::strlen(buffer));
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 15u);

    // One byte short of the name and its NUL.
    const tk::DWORD length = size;
    // For a name of 8 characters the call is offered 8 bytes and must answer 9. The filler is a
    // small letter, which a name in capitals cannot be mistaken for.
    std::vector<char> small(length, 'x');
    tk::DWORD smallSize = length;
    EXPECT_EQ(sys.GetComputerNameA(small.data(), &smallSize), 0);
    EXPECT_EQ(smallSize, length + 1);
    EXPECT_EQ(small[0], 'x') << "nothing is written when it does not fit";
}

TEST_F(System, GetVersionExAChecksTheRecordsSizeAndReportsTheNtLine) {
    tk::OSVERSIONINFOA info{};
    // The caller states the record's size before the call, and a size that is not the record's own
    // gets 0 back.
    info.dwOSVersionInfoSize = 100;
    EXPECT_EQ(sys.GetVersionExA(&info), 0);
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_NE(sys.GetVersionExA(&info), 0);
    EXPECT_EQ(info.dwPlatformId, tk::VER_PLATFORM_WIN32_NT);
    // The version depends on the machine that runs the test, so only a major number above zero can
    // be expected.
    EXPECT_GT(info.dwMajorVersion, 0u);
}

// Follows the order in which a program asks for the right to shut Windows down: the process gives
// the token, the name gives the number, and both go into the adjustment.
TEST_F(System, ThePrivilegeCallsSucceedWithoutChangingAnything) {
    const tk::HANDLE process = sys.GetCurrentProcess();
    tk::HANDLE token = 0;
    ASSERT_NE(sys.OpenProcessToken(process, tk::TOKEN_ADJUST_PRIVILEGES | tk::TOKEN_QUERY, &token),
              0);
    tk::LUID luid{};
    ASSERT_NE(sys.LookupPrivilegeValueA("AGENT-PC", "SeShutdownPrivilege", &luid), 0);
    EXPECT_EQ(luid.LowPart, 19u);
    // luid is used again below, so a failed lookup that wrote to it would spoil the request and
    // the check for 19.
    EXPECT_EQ(sys.LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid), 0);

    tk::TOKEN_PRIVILEGES2 wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0] = {luid, tk::SE_PRIVILEGE_ENABLED};
    tk::TOKEN_PRIVILEGES2 before{};
    tk::DWORD length = 0;
    // The earlier state comes back in the same form as the request, one privilege with its number,
    // and length tells how many bytes of it were filled.
    EXPECT_NE(sys.AdjustTokenPrivileges(token, 0, &wanted, sizeof before, &before, &length), 0);
    EXPECT_EQ(before.PrivilegeCount, 1u);
    EXPECT_EQ(before.Privileges[0].Luid.LowPart, 19u);
    EXPECT_EQ(length, sizeof before);
}

// Windows gives registered messages numbers from 0xC000 up, clear of the fixed ones. Names that
// differ only in case share a number, and different names must not.
TEST_F(System, RegisteredMessagesKeepTheirNumberWhateverTheCase) {
    const tk::UINT first = sys.RegisterWindowMessageA("OrvanekfProbe");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(sys.RegisterWindowMessageA("ORVANEKFPROBE"), first);
    EXPECT_NE(sys.RegisterWindowMessageA("AnotherProbe"), first);
    EXPECT_EQ(sys.RegisterWindowMessageA("taskbarcreated"), 0xC0F1u);
}

TEST_F(System, SoundsStartAtOnceAndAMissingFileIsRefusedQuietly) {
    const std::string assets = ORVANEKF_ASSETS;
    EXPECT_NE(sys.sndPlaySoundA((assets + "/msg.wav").c_str(), 3), 0);
    // A new sound replaces the one that plays, and a file that is no sound fails later,
    // on GStreamer's bus, without a word.
    EXPECT_NE(sys.sndPlaySoundA((assets + "/exit.jpg").c_str(), 3), 0);
    // Lets the loop run so that the late failure arrives here, before the next calls, and can be
    // seen to do no harm.
    harness->pump(500);
    // Unlike a file that is no sound, a missing one is known at the call itself, which returns 0.
    // The sound after it must still start.
    EXPECT_EQ(sys.sndPlaySoundA((harness->folder() + "\\missing.wav").c_str(), 3), 0);
    EXPECT_NE(sys.sndPlaySoundA((assets + "/msg.wav").c_str(), 3), 0);
    EXPECT_NE(sys.sndPlaySoundA(nullptr, 0), 0);
}

TEST_F(System, APictureBoxTakesPicturesAndKeepsItsOwnWhenAFileFails) {
    // The picture box is a member initialised with *this, which works because the tk::Form base is
    // complete before the members are made.
    class PictureForm : public tk::Form {
    public:
        PictureForm() : tk::Form({"Picture probe", 3000, 2000, tk::IconId::Normal}) {}
        tk::PictureBox picture{*this, 0, 0, 495, 375};
    } form;
    const std::string notAPicture = harness->folder() + "/notes.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadPicture reads it.
    std::ofstream(notAPicture) << "not a picture";

    EXPECT_FALSE(form.picture.hasPicture());
    EXPECT_THROW(form.picture.loadPicture(harness->folder() + "\\missing.jpg"), tk::Error);
    EXPECT_FALSE(form.picture.hasPicture());
    EXPECT_NO_THROW(form.picture.loadPicture(std::string(ORVANEKF_ASSETS) + "/exit.jpg"));
    EXPECT_TRUE(form.picture.hasPicture());
    EXPECT_THROW(form.picture.loadPicture(notAPicture), tk::Error);
    // The failed load came after a good one, so this tells keeping the old picture from clearing
    // it.
    EXPECT_TRUE(form.picture.hasPicture());
}

// A window procedure that says what it sees of the session's end on standard error, for the
// death tests below, which only see the dying process's output.
tk::LONG_PTR g_toolkitProc = 0;
// A window procedure is a plain function with no object behind it, so what it needs is kept in
// globals that endBySignal sets first.
bool g_endAtQuery = false;

tk::LRESULT sessionProc(tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) {
    if (msg == tk::WM_QUERYENDSESSION) {
        std::fputs("query-end-session\n", stderr);
        if (g_endAtQuery) {
            tk::platform().endNow();
        }
    } else if (msg == tk::WM_ENDSESSION) {
        std::fprintf(stderr, "end-session %d\n", static_cast<int>(wParam));
    }
    // Everything goes on to the toolkit's procedure, the two session messages included, so the
    // form still answers as it would without this one.
    return tk::system().CallWindowProcA(g_toolkitProc, hWnd, msg, wParam, lParam);
}

class SessionEnd : public GtkTest, public ::testing::WithParamInterface<int> {
protected:
    // The threadsafe style starts the test program afresh for the dying process instead of going
    // on in a bare fork, where threads of the parent would be missing.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // Runs only in the dying process and never returns: either the signal ends the program during
    // the pump, or the exit with 3 fails the expected code 0.
    void endBySignal(bool endAtQuery) {
        class SessionForm : public tk::Form {
        public:
            SessionForm() : tk::Form({"Session probe", 3000, 2000, tk::IconId::Normal}) {}
        } form;
        g_endAtQuery = endAtQuery;
        // The old procedure must be stored before the new one is installed, since sessionProc
        // passes every message on through g_toolkitProc.
        g_toolkitProc = tk::system().GetWindowLongA(form.hWnd(), tk::GWL_WNDPROC);
        tk::system().SetWindowLongA(form.hWnd(), tk::GWL_WNDPROC,
                                    reinterpret_cast<tk::LONG_PTR>(&sessionProc));
        std::raise(GetParam());
        harness->pump(3000);
        std::fputs("still running\n", stderr);
        std::exit(3);
    }
};

TEST_P(SessionEnd, ASignalAsksEveryWindowThenEndsTheProgram) {
    // The closing $ lets nothing follow, so a second round of messages or "still running" fails
    // the match. The 1 is wParam, which says that the session really ends.
    EXPECT_EXIT(endBySignal(false), ::testing::ExitedWithCode(0),
                "query-end-session\nend-session 1\n$");
}

TEST_P(SessionEnd, AWindowThatEndsAtTheQueryEndsItThere) {
    // No end-session line may appear: endNow has to end the process inside the query, with code 0,
    // before the second message is sent.
    EXPECT_EXIT(endBySignal(true), ::testing::ExitedWithCode(0), "query-end-session\n$");
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& signal) {
                             // Names the tests by signal in the test list, where they would
                             // otherwise carry only an index.
                             return signal.param == SIGTERM ? "TERM" : "HUP";
                         });

} // namespace
} // namespace gtktest
