// The command-line power switch: which action a command line asks for, and the records handed
// to the system on the way.

#include "ClientFixture.h"
#include "power/PowerActions.h"

#include <cstring>

namespace app::test {
namespace {

struct CommandCase {
    std::string arguments;
    bool acts;
    toolkit::UINT flags;
};

TEST(PowerAction, TheCommandLineNamesTheAction) {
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
        EXPECT_EQ(action.found, c.acts);
        EXPECT_EQ(action.flags, c.flags);

        platform::sim::Options options;
        options.commandLine = c.arguments;
        ClientFixture f(options);
        EXPECT_EQ(f.start(), !c.acts);
        const auto exits = f.sim.events("ExitWindowsEx");
        if (c.acts) {
            ASSERT_EQ(exits.size(), 1u);
            EXPECT_EQ(exits[0]->detail, std::to_string(c.flags) + " 0");
            // The program ended right after the call, before any window.
            EXPECT_EQ(f.sim.log().back().what, "end");
            EXPECT_EQ(f.sim.indexOf("create window"), -1);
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
    EXPECT_EQ(f.sim.indexOf("GetVersionExA"), -1);
}

TEST(PowerAction, OnTheNtLineTheShutdownPrivilegeIsEnabledFirst) {
    platform::sim::Options options;
    options.commandLine = "logoff";
    ClientFixture f(options);
    f.sim.computerName = "AGENT-PC";
    EXPECT_FALSE(f.start());
    std::vector<std::string> order;
    for (const platform::sim::Event& e : f.sim.log()) {
        order.push_back(e.what);
    }
    const std::vector<std::string> expected = {
        "InitCommonControls",    "GetVersionExA",    "GetCurrentProcess",
        "OpenProcessToken",      "GetComputerNameA", "LookupPrivilegeValueA",
        "AdjustTokenPrivileges", "ExitWindowsEx",    "end"};
    EXPECT_EQ(order, expected);

    // The version record: 148 bytes with its size set, all else zero before the call.
    const platform::sim::Event& version = *f.sim.events("GetVersionExA")[0];
    ASSERT_EQ(version.bytes.size(), 148u);
    EXPECT_EQ(version.bytes[0], 148);
    for (std::size_t i = 1; i < 148; ++i) {
        EXPECT_EQ(version.bytes[i], 0) << i;
    }
    EXPECT_EQ(f.sim.events("OpenProcessToken")[0]->detail, "-1 40");
    // Fifteen NUL characters and the size 16.
    const platform::sim::Event& name = *f.sim.events("GetComputerNameA")[0];
    EXPECT_EQ(name.detail, "16");
    EXPECT_EQ(name.bytes, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(f.sim.events("LookupPrivilegeValueA")[0]->detail,
              "\"AGENT-PC\" \"SeShutdownPrivilege\"");

    // The privilege record: count 1, entry 0 enabled with the looked-up identifier, entry 1
    // zero; buffer length 16 and the returned-length value 4.
    const platform::sim::Event& adjust = *f.sim.events("AdjustTokenPrivileges")[0];
    EXPECT_EQ(adjust.detail, "1952 0 16 4");
    toolkit::TOKEN_PRIVILEGES2 state{};
    ASSERT_EQ(adjust.bytes.size(), sizeof state);
    std::memcpy(&state, adjust.bytes.data(), sizeof state);
    EXPECT_EQ(state.PrivilegeCount, 1u);
    EXPECT_EQ(state.Privileges[0].Luid.LowPart, f.sim.shutdownPrivilege.LowPart);
    EXPECT_EQ(state.Privileges[0].Luid.HighPart, f.sim.shutdownPrivilege.HighPart);
    EXPECT_EQ(state.Privileges[0].Attributes, 2u);
    EXPECT_EQ(state.Privileges[1].Luid.LowPart, 0u);
    EXPECT_EQ(state.Privileges[1].Luid.HighPart, 0);
    EXPECT_EQ(state.Privileges[1].Attributes, 0u);
}

TEST(PowerAction, OffTheNtLineThePrivilegeStepIsLeftOut) {
    for (const toolkit::DWORD id : {toolkit::DWORD{0}, toolkit::DWORD{1}}) {
        platform::sim::Options options;
        options.commandLine = "poweroff";
        ClientFixture f(options);
        f.sim.platformId = id; // 0: the version call fails and leaves the id at 0
        EXPECT_FALSE(f.start());
        EXPECT_EQ(f.sim.indexOf("OpenProcessToken"), -1);
        EXPECT_EQ(f.sim.events("ExitWindowsEx")[0]->detail, "8 0");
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
        platform::sim::SimPlatform sim;
        sim.computerName = c.computer;
        EXPECT_EQ(power::GetMachineName(), c.looked);
    }
}

} // namespace
} // namespace app::test
