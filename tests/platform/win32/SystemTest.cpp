// The platform's own answers and the system calls that need no window.

#include "Win32Fixture.h"
#include "platform/win32/CommandLine.h"

#include <mmsystem.h>
#include <vector>

namespace platform::win32::test {
namespace {

using SystemTest = Win32Fixture;

// A quoted name ends at its closing quote, even with no blank after it; an unquoted one ends at
// the first space or tab. Blanks before the arguments are dropped, but those inside and after them
// stay: "    reboot  force " gives "reboot  force ". A quote that is never closed takes the whole
// line as the name and leaves no arguments.
TEST(CommandLine, TheArgumentsAreWhatFollowsTheProgramsName) {
    struct Case {
        const wchar_t* line;
        const wchar_t* arguments;
    };
    const std::vector<Case> cases = {
        {L"Orvanekf.exe", L""},
        {L"Orvanekf.exe logoff", L"logoff"},
        {L"Orvanekf.exe    reboot  force ", L"reboot  force "},
        {L"\"C:\\Program Files\\Orvanekf\\Orvanekf.exe\" shutdown", L"shutdown"},
        {L"\"C:\\a b\\Orvanekf.exe\"", L""},
        {L"\"C:\\a b\\Orvanekf.exe\"poweroff", L"poweroff"},
        {L"Orvanekf.exe\tlogoff", L"logoff"},
        {L"\"unterminated name logoff", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fromWide(c.line));
        EXPECT_EQ(std::wstring(argumentsOf(c.line)), c.arguments);
    }
}

TEST_F(SystemTest, AnsiTextUsesTheSystemsCodePage) {
    toolkit::System& sys = toolkit::system();
    const std::vector<std::string> texts = {"Orvanekf.ini", "Orvane在线客服客户端", "客服-管理端",
                                            "héllo", ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The expected bytes are worked out with the active code page, so the loop holds on a
        // system of any language. The way back is compared with the decoded bytes, not with the
        // original text, because a character the code page lacks is already lost by then.
        const std::string expected = toCodePage(toWide(text), GetACP());
        EXPECT_EQ(sys.toAnsi(text), expected);
        EXPECT_EQ(sys.fromAnsi(expected), fromWide(fromCodePage(expected, GetACP())));
    }
    if (GetACP() == 936) {
        // The agents' own code page: the caption goes over and back unchanged, a character it
        // lacks becomes "?".
        EXPECT_EQ(sys.toAnsi("在线"), "\xD4\xDA\xCF\xDF");
        EXPECT_EQ(sys.fromAnsi("\xD4\xDA\xCF\xDF"), "在线");
        EXPECT_EQ(sys.toAnsi("ب"), "?");
    }
    // A NUL inside the text is a character like any other: the tray tip carries one.
    EXPECT_EQ(sys.toAnsi(std::string("tip\0  ", 6)), std::string("tip\0  ", 6));
}

TEST_F(SystemTest, TheApplicationFolderIsTheExecutablesWithoutATrailingBackslash) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring expected = module;
    // Cutting at the index of the last backslash removes that backslash too: for "C:\t\a.exe" the
    // index is 4 and "C:\t" remains.
    expected.resize(expected.find_last_of(L'\\'));
    EXPECT_EQ(platform.appPath(), fromWide(expected));
    EXPECT_NE(platform.appPath().back(), '\\');
}

TEST_F(SystemTest, ASecondCopyInTheSessionFindsTheFirst) {
    EXPECT_FALSE(platform.prevInstance());
    // The fixture's platform is still alive here, so the second one is made beside it; the first
    // had to be asked before this line.
    Win32Platform second;
    EXPECT_TRUE(second.prevInstance());
}

TEST_F(SystemTest, TheWorkAreasAreTheMonitorsWithoutTheirTaskbars) {
    const std::vector<toolkit::PixelRect> areas = platform.workAreas();
    ASSERT_FALSE(areas.empty());
    // SPI_GETWORKAREA reports the primary monitor alone, so the comparison also requires that
    // monitor to come first in the list.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(areas.front().x, work.left);
    EXPECT_EQ(areas.front().y, work.top);
    EXPECT_EQ(areas.front().width, work.right - work.left);
    EXPECT_EQ(areas.front().height, work.bottom - work.top);
}

TEST_F(SystemTest, ProfileFilesTakeAnsiPathsWithTheCodePagesCharacters) {
    toolkit::System& sys = toolkit::system();
    const std::string path = sys.toAnsi(pathOf("设置.ini"));
    EXPECT_NE(sys.WritePrivateProfileStringA("Position", "Left", "-1500", path.c_str()), 0);
    char buffer[255] = {};
    sys.GetPrivateProfileStringA("Position", "Left", "0", buffer, 255, path.c_str());
    EXPECT_STREQ(buffer, "-1500");
    // "Top" was never written, so the default comes back. It also has to replace the "-1500" left
    // in the buffer by the read before.
    sys.GetPrivateProfileStringA("Position", "Top", "0", buffer, 255, path.c_str());
    EXPECT_STREQ(buffer, "0");
}

TEST_F(SystemTest, TheSoundCallReturnsForAWaveFileAndForAMissingOne) {
    toolkit::System& sys = toolkit::system();
    const std::string wave = sys.toAnsi(copyAsset("msg.wav"));
    // Asynchronous and without the default sound: the call comes back while it plays, and a
    // missing file plays nothing.
    sys.sndPlaySoundA(wave.c_str(), SND_ASYNC | SND_NODEFAULT);
    sys.sndPlaySoundA(sys.toAnsi(pathOf("missing.wav")).c_str(), SND_ASYNC | SND_NODEFAULT);
    // In the Win32 call a null name stops the sound that is playing, so the wave does not run on
    // after the test.
    sys.sndPlaySoundA(nullptr, 0);
}

TEST_F(SystemTest, TheVersionComputerNameAndTokenCallsAreTheSystems) {
    toolkit::System& sys = toolkit::system();
    toolkit::OSVERSIONINFOA version{};
    // The caller states the record's size before the call, since GetVersionExA uses it to tell
    // which form of the record it was given.
    version.dwOSVersionInfoSize = sizeof version;
    EXPECT_NE(sys.GetVersionExA(&version), 0);
    EXPECT_EQ(version.dwPlatformId, static_cast<toolkit::DWORD>(VER_PLATFORM_WIN32_NT));

    char name[16] = {};
    // Going in, size is the buffer's capacity, 16 with room for the NUL; coming back, it is the
    // name's length without the NUL, hence the comparison with the string's size.
    toolkit::DWORD size = sizeof name;
    EXPECT_NE(sys.GetComputerNameA(name, &size), 0);
    EXPECT_GT(size, 0u);
    EXPECT_EQ(std::string(name).size(), size);

    toolkit::HANDLE token = 0;
    // Adjusting needs the first right, and getting the previous state back needs TOKEN_QUERY as
    // well.
    EXPECT_NE(sys.OpenProcessToken(sys.GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                                   &token),
              0);
    toolkit::LUID luid{};
    EXPECT_NE(sys.LookupPrivilegeValueA(name, "SeShutdownPrivilege", &luid), 0);

    // The record with room for two entries, of which the system reads the one it is told of.
    toolkit::TOKEN_PRIVILEGES2 newState{};
    newState.PrivilegeCount = 1;
    newState.Privileges[0].Luid = luid;
    newState.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    toolkit::TOKEN_PRIVILEGES2 previous{};
    toolkit::DWORD needed = 4;
    // The 16 bytes are the room for the previous state: 4 for the count and 12 for one entry, an
    // 8-byte LUID with its 4-byte attributes. A nonzero result does not prove that the privilege
    // was enabled, as the Win32 call also succeeds when the token does not hold it.
    EXPECT_NE(sys.AdjustTokenPrivileges(token, 0, &newState, 16, &previous, &needed), 0);
    // The previous state lists only privileges that the call changed, so the count is 0 when this
    // one was already enabled.
    EXPECT_LE(previous.PrivilegeCount, 1u);
    CloseHandle(reinterpret_cast<HANDLE>(token));
}

} // namespace
} // namespace platform::win32::test
