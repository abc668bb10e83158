// The command-line power switch: which action a command line asks for, and the records handed
// to the system on the way.

#include "ClientFixture.h"
#include "power/PowerActions.h"

#include <algorithm>

namespace app::test {
namespace {

using platform::sim::AdjustTokenPrivileges;
using platform::sim::End;
using platform::sim::ExitWindowsEx;
using platform::sim::GetComputerNameA;
using platform::sim::GetCurrentProcess;
using platform::sim::GetVersionExA;
using platform::sim::InitCommonControls;
using platform::sim::kind;
using platform::sim::Kind;
using platform::sim::LookupPrivilegeValueA;
using platform::sim::OpenProcessToken;
using platform::sim::WindowCreated;

// The flags are compared even when nothing acts: "force" alone yields 4 and still starts the
// client normally.
struct CommandCase {
    std::string arguments;
    bool acts;
    toolkit::UINT flags;
};

// Each line is checked twice, first through the parser alone and then through a whole start, so a
// right parse that the start ignores would fail as well.
TEST(PowerAction, TheCommandLineNamesTheAction) {
    // The words are found anywhere in the line and in lower case only: "xshutdownx" acts, "Reboot"
    // does not, and "Force reboot" gives a plain 2. Modifiers add to the action's flag: poweroff 8
    // and force 4 make 12, shutdown 1 and forceifhung 16 make 17. With forceifhung present, force
    // adds nothing, so "forceifhung reboot force" is 2 + 16 = 18.
    const std::vector<CommandCase> cases = {
        {"shutdown", true, 1},
        {"poweroff", true, 8},
        {"reboot", true, 2},
        {"logoff", true, 0},
        {"SHUTDOWN", false, 0},
        {"Reboot", false, 0},
        {"/reboot", true, 2},
        {"xshutdownx", true, 1},
        {"reboot shutdown", true, 1},
        {"logoff poweroff", true, 8},
        {"shutdown forceifhung", true, 17},
        {"forceifhung reboot force", true, 18},
        {"poweroff force", true, 12},
        {"logoff force", true, 4},
        {"force", false, 4},
        {"forceifhung", false, 16},
        {"Force reboot", true, 2},
        {"--help", false, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const power::Action action = power::parseAction(c.arguments);
        // Logoff has the flag value 0, the same as no action at all, so only found can tell the
        // two apart.
        EXPECT_EQ(action.found, c.acts);
        EXPECT_EQ(action.flags, c.flags);

        platform::sim::Options options;
        options.commandLine = c.arguments;
        ClientFixture f(options);
        // A start that ends in a power action reports false, just as any start that ends the
        // program.
        EXPECT_EQ(f.start(), !c.acts);
        const auto exits = f.sim.log().all<ExitWindowsEx>();
        if (c.acts) {
            ASSERT_EQ(exits.size(), 1u);
            EXPECT_EQ(*exits[0], (ExitWindowsEx{c.flags, 0}));
            // The program ended right after the call, before any window.
            EXPECT_EQ(f.sim.log().back().kind(), kind<End>());
            // indexOf gives -1 when the log holds no such call.
            EXPECT_EQ(f.sim.log().indexOf<WindowCreated>(), -1);
            EXPECT_FALSE(f.fileExists("Orvanekf.ini"));
        } else {
            EXPECT_TRUE(exits.empty());
            EXPECT_TRUE(f.client->frmMain.visible());
        }
    }
}

TEST(PowerAction, AnEmptyCommandLineSearchesNothing) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    // The version query is the first call of the power path, so its absence shows that the path
    // was not entered.
    EXPECT_EQ(f.sim.log().indexOf<GetVersionExA>(), -1);
}

TEST(PowerAction, OnTheNtLineTheShutdownPrivilegeIsEnabledFirst) {
    platform::sim::Options options;
    // Even logoff, whose flag is 0, goes through the privilege steps.
    options.commandLine = "logoff";
    ClientFixture f(options);
    f.sim.computerName = "AGENT-PC";
    EXPECT_FALSE(f.start());
    // Each step feeds a later one: the token and the looked-up identifier both go into the
    // adjustment, and that has to come before ExitWindowsEx, because Windows refuses a shutdown to
    // a process whose privilege is not enabled.
    const std::vector<Kind> expected = {
        kind<InitCommonControls>(),    kind<GetVersionExA>(),    kind<GetCurrentProcess>(),
        kind<OpenProcessToken>(),      kind<GetComputerNameA>(), kind<LookupPrivilegeValueA>(),
        kind<AdjustTokenPrivileges>(), kind<ExitWindowsEx>(),    kind<End>()};
    EXPECT_EQ(f.sim.log().kinds(), expected);

    // The version record: 148 bytes with its size set, all else zero before the call.
    const toolkit::OSVERSIONINFOA& version = f.sim.log().all<GetVersionExA>()[0]->info;
    // Five 4-byte fields and 128 characters make 148. GetVersionExA relies on this size to
    // recognise the record, so it must be filled in before the call.
    EXPECT_EQ(version.dwOSVersionInfoSize, 148u);
    EXPECT_EQ(version.dwMajorVersion, 0u);
    EXPECT_EQ(version.dwMinorVersion, 0u);
    EXPECT_EQ(version.dwBuildNumber, 0u);
    EXPECT_EQ(version.dwPlatformId, 0u);
    EXPECT_TRUE(std::ranges::all_of(version.szCSDVersion, [](char c) { return c == 0; }));
    // The handle -1 is the pseudo handle that GetCurrentProcess returns for the calling process.
    EXPECT_EQ(*f.sim.log().all<OpenProcessToken>()[0],
              (OpenProcessToken{static_cast<toolkit::HANDLE>(-1),
                                toolkit::TOKEN_ADJUST_PRIVILEGES | toolkit::TOKEN_QUERY}));
    // Fifteen NUL characters and the size 16.
    const GetComputerNameA& name = *f.sim.log().all<GetComputerNameA>()[0];
    // The size counts the terminating NUL: 15 characters for the name and one more.
    EXPECT_EQ(name.size, 16u);
    EXPECT_EQ(name.buffer, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(*f.sim.log().all<LookupPrivilegeValueA>()[0],
              (LookupPrivilegeValueA{"AGENT-PC", "SeShutdownPrivilege"}));

    // The privilege record: count 1, entry 0 enabled with the looked-up identifier, entry 1
    // zero; buffer length 16 and the returned-length value 4.
    const AdjustTokenPrivileges& adjust = *f.sim.log().all<AdjustTokenPrivileges>()[0];
    EXPECT_EQ(adjust.token, 0x7A0u);
    EXPECT_EQ(adjust.disableAll, 0);
    EXPECT_EQ(adjust.bufferLength, 16u);
    EXPECT_EQ(adjust.returnLength, 4u);
    const toolkit::TOKEN_PRIVILEGES2& state = adjust.newState;
    EXPECT_EQ(state.PrivilegeCount, 1u);
    EXPECT_EQ(state.Privileges[0].Luid.LowPart, f.sim.shutdownPrivilege.LowPart);
    EXPECT_EQ(state.Privileges[0].Luid.HighPart, f.sim.shutdownPrivilege.HighPart);
    EXPECT_EQ(state.Privileges[0].Attributes, 2u);
    // With a count of 1 the system does not look at this entry.
    EXPECT_EQ(state.Privileges[1].Luid.LowPart, 0u);
    EXPECT_EQ(state.Privileges[1].Luid.HighPart, 0);
    EXPECT_EQ(state.Privileges[1].Attributes, 0u);
}

// Platform id 2 is the NT line; both ids here are others. The privilege calls are skipped, yet the
// power call itself still goes out.
TEST(PowerAction, OffTheNtLineThePrivilegeStepIsLeftOut) {
    for (const toolkit::DWORD id : {toolkit::DWORD{0}, toolkit::DWORD{1}}) {
        platform::sim::Options options;
        options.commandLine = "poweroff";
        ClientFixture f(options);
        // Set before the start, since the power path asks for the version while starting.
        f.sim.platformId = id; // 0: the version call fails and leaves the id at 0
        EXPECT_FALSE(f.start());
        EXPECT_EQ(f.sim.log().indexOf<OpenProcessToken>(), -1);
        EXPECT_EQ(*f.sim.log().all<ExitWindowsEx>()[0], (ExitWindowsEx{toolkit::EWX_POWEROFF, 0}));
    }
}

TEST(PowerAction, TheMachineNameIsTheBufferUpToItsFirstNul) {
    struct Case {
        std::string computer;
        std::string looked;
    };
    // A name that does not fit leaves the buffer as it was: the name looked up is empty.
    for (const Case& c : {Case{"PC", "PC"}, Case{"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
                          Case{"ABCDEFGHIJKLMNOP", ""}}) {
        // No client is started here; the function needs only the simulated platform to ask for the
        // name.
        platform::sim::SimPlatform sim;
        sim.computerName = c.computer;
        EXPECT_EQ(power::GetMachineName(), c.looked);
    }
}

} // namespace
} // namespace app::test
