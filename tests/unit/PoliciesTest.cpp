// An office managed by its administrator: the registry's policies (the machine's, then the
// user's) above the shared settings file (with or without Lock=1) above the agent's own file, on
// a per-machine install where the agent's file lives apart from the shared one beside the client.

#include "common/Policies.h"

#include "ClientFixture.h"
#include "loginwindow/AddressNotice.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace app::test {
namespace {

using common::AddressSource;
using common::AlertSettings;
using platform::sim::RegistryValue;
using toolkit::HKEY_CURRENT_USER;
using toolkit::HKEY_LOCAL_MACHINE;

constexpr const char* kShared = "; the administrator's\r\n"
                                "[Server]\r\nAddress=shared.example\r\n%LOCK%"
                                "[Alerts]\r\nNotify=0\r\nRepeat=600\r\n"
                                "[Position]\r\nLeft=15\r\nTop=15\r\n";
constexpr const char* kAgent = "[Server]\r\nAddress=https://agent.example/\r\n"
                               "[Alerts]\r\nNotify=1\r\nSound=0\r\n";

const std::string kSharedBase = "http://shared.example/Lumrek/";
const std::string kAgentBase = "https://agent.example/";
const std::string kMachineBase = "https://machine.example/desk/";
const std::string kUserBase = "https://user.example/desk/";

enum class Policy { None, Machine, User, Both, WrongType };

// The policies of each row; a wrong type is ignored as if the value were not there.
void setPolicies(platform::sim::SimPlatform& sim, Policy policy) {
    const std::string key = common::kPolicyKey;
    if (policy == Policy::Machine || policy == Policy::Both) {
        sim.setRegistryValue(HKEY_LOCAL_MACHINE, key, "Address", RegistryValue::text(kMachineBase));
        sim.setRegistryValue(HKEY_LOCAL_MACHINE, key, "Sound", RegistryValue::number(1));
        sim.setRegistryValue(HKEY_LOCAL_MACHINE, key, "Repeat", RegistryValue::text("30"));
    }
    if (policy == Policy::User || policy == Policy::Both) {
        sim.setRegistryValue(HKEY_CURRENT_USER, key, "Address", RegistryValue::text(kUserBase));
        sim.setRegistryValue(HKEY_CURRENT_USER, key, "Notify", RegistryValue::number(0));
        sim.setRegistryValue(HKEY_CURRENT_USER, key, "Sound", RegistryValue::text("0"));
    }
    if (policy == Policy::WrongType) {
        sim.setRegistryValue(HKEY_LOCAL_MACHINE, key, "Address", RegistryValue::number(5));
        sim.setRegistryValue(HKEY_LOCAL_MACHINE, key, "Notify", {toolkit::REG_BINARY, "\x01"});
        sim.setRegistryValue(HKEY_CURRENT_USER, key, "Repeat",
                             {toolkit::REG_MULTI_SZ, std::string("30\0\0", 4)});
    }
}

// A per-machine install: the file beside the client is the machine's shared one, and the
// agent's own lives in a folder of the agent's.
struct Office {
    Office() {
        f.sim.sharedSettings = f.sim.appPath() + "\\Orvanekf.ini";
        f.sim.agentSettings = f.sim.appPath() + "\\agent\\Orvanekf.ini";
    }
    std::string agentFile() const { return f.sim.appFile("agent/Orvanekf.ini"); }
    ClientFixture f;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string sharedText(bool locked) {
    std::string text = kShared;
    text.replace(text.find("%LOCK%"), 6, locked ? "Lock=1\r\n" : "");
    return text;
}

TEST(Policies, StandAboveTheSharedFileWhichStandsAboveTheAgentsOwn) {
    struct Case {
        Policy policy;
        bool locked;      // Lock=1 in the shared file's [Server]
        bool agentFile;   // the agent has a file of their own already
        std::string base; // the address the login page comes from
        AddressSource source;
        AlertSettings alerts; // notify, sound, repeat
        std::size_t ignored = 0;
    };
    // From the files alone: Notify from the agent's file (else the shared one's 0), Sound from
    // the agent's file (else the default), Repeat from the shared file.
    const AlertSettings filesWithAgent{true, false, 600};
    const AlertSettings filesAlone{false, true, 600};
    const std::vector<Case> cases = {
        {Policy::None, false, false, kSharedBase, AddressSource::SharedFile, filesAlone},
        {Policy::None, false, true, kAgentBase, AddressSource::AgentFile, filesWithAgent},
        {Policy::None, true, false, kSharedBase, AddressSource::SharedFile, filesAlone},
        {Policy::None, true, true, kSharedBase, AddressSource::SharedFile, filesWithAgent},
        // The machine's policy sets the address, Sound and Repeat; Notify stays the files'.
        {Policy::Machine, false, false, kMachineBase, AddressSource::Policy, {false, true, 30}},
        {Policy::Machine, false, true, kMachineBase, AddressSource::Policy, {true, true, 30}},
        {Policy::Machine, true, false, kMachineBase, AddressSource::Policy, {false, true, 30}},
        {Policy::Machine, true, true, kMachineBase, AddressSource::Policy, {true, true, 30}},
        // The user's policy sets the address, Notify and Sound; Repeat stays the files'.
        {Policy::User, false, false, kUserBase, AddressSource::Policy, {false, false, 600}},
        {Policy::User, false, true, kUserBase, AddressSource::Policy, {false, false, 600}},
        {Policy::User, true, false, kUserBase, AddressSource::Policy, {false, false, 600}},
        {Policy::User, true, true, kUserBase, AddressSource::Policy, {false, false, 600}},
        // Both: the machine's wins wherever it has a value, the user's fills in Notify.
        {Policy::Both, false, false, kMachineBase, AddressSource::Policy, {false, true, 30}},
        {Policy::Both, false, true, kMachineBase, AddressSource::Policy, {false, true, 30}},
        {Policy::Both, true, false, kMachineBase, AddressSource::Policy, {false, true, 30}},
        {Policy::Both, true, true, kMachineBase, AddressSource::Policy, {false, true, 30}},
        // Values of the wrong type count as none, each with a line in the support log.
        {Policy::WrongType, false, false, kSharedBase, AddressSource::SharedFile, filesAlone, 3},
        {Policy::WrongType, false, true, kAgentBase, AddressSource::AgentFile, filesWithAgent, 3},
        {Policy::WrongType, true, false, kSharedBase, AddressSource::SharedFile, filesAlone, 3},
        {Policy::WrongType, true, true, kSharedBase, AddressSource::SharedFile, filesWithAgent, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "policy " << static_cast<int>(c.policy) << ", lock "
                                        << c.locked << ", agent's file " << c.agentFile);
        Office o;
        ClientFixture& f = o.f;
        setPolicies(f.sim, c.policy);
        const std::string shared = sharedText(c.locked);
        f.writeFile("Orvanekf.ini", shared);
        if (c.agentFile) {
            std::filesystem::create_directories(f.sim.appFile("agent"));
            f.writeFile("agent/Orvanekf.ini", kAgent);
        }
        ASSERT_TRUE(f.start());
        f.sim.advance(5000);
        EXPECT_EQ(f.loginBrowser().navigations(), std::vector<std::string>{c.base + "kflogin.asp"});
        EXPECT_EQ(f.client->startup.serverSetting.source, c.source);
        EXPECT_EQ(f.client->startup.alerts, c.alerts);

        // Read once, at start, both roots in the 64-bit view, and every key closed again.
        const auto opened = f.sim.log().all<platform::sim::RegOpenKeyExA>();
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[0]->root, HKEY_LOCAL_MACHINE);
        EXPECT_EQ(opened[1]->root, HKEY_CURRENT_USER);
        for (const auto* open : opened) {
            EXPECT_EQ(open->subKey, std::string("Software\\Policies\\Orvanekf"));
            EXPECT_TRUE(open->access & toolkit::KEY_WOW64_64KEY);
        }
        EXPECT_EQ(f.sim.openRegistryKeys(), 0u);
        const auto lines = f.sim.log().all<platform::sim::LogEvent>();
        EXPECT_EQ(static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                         [](const platform::sim::LogEvent* line) {
                                                             return line->text.starts_with(
                                                                 "policy ");
                                                         })),
                  c.ignored);

        // The position goes to the agent's file alone; the shared file stays as it was.
        f.client->frmMain.setLeft(1500);
        f.client->frmMain.setTop(3000);
        EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
        EXPECT_EQ(f.readFile("Orvanekf.ini"), shared);
        const std::string agent = fileText(o.agentFile());
        EXPECT_NE(agent.find("[Position]\r\nLeft=1500\r\nTop=3000\r\n"), std::string::npos)
            << agent;
        for (const auto* write : f.sim.log().all<platform::sim::WritePrivateProfileStringA>()) {
            EXPECT_EQ(write->fileName, f.sim.agentSettings);
        }
    }
}

TEST(Policies, TheAgentsFileStartsFromTheSharedOneButLeavesItsAddressAndAlertsThere) {
    Office o;
    ClientFixture& f = o.f;
    f.writeFile("Orvanekf.ini", sharedText(false) + "[Other]\r\nKey=value\r\n");
    ASSERT_TRUE(f.start());
    f.client->frmMain.setLeft(1500);
    f.client->frmMain.setTop(3000);
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    // The administrator's other lines come along; [Server] and [Alerts] stay the shared file's,
    // so that an address changed there later still reaches this agent.
    EXPECT_EQ(fileText(o.agentFile()), "; the administrator's\r\n"
                                       "[Position]\r\nLeft=1500\r\nTop=3000\r\n"
                                       "[Other]\r\nKey=value\r\n");

    Office next;
    ClientFixture& g = next.f;
    std::filesystem::create_directories(g.sim.appFile("agent"));
    g.writeFile("agent/Orvanekf.ini", fileText(o.agentFile()));
    g.writeFile("Orvanekf.ini", "[Server]\r\nAddress=https://moved.example/\r\n");
    ASSERT_TRUE(g.start());
    EXPECT_EQ(g.loginWindow().frame().x, 100) << "the position comes back from the agent's file";
    EXPECT_EQ(g.loginWindow().frame().y, 200);
    EXPECT_EQ(g.loginBrowser().navigations(),
              std::vector<std::string>{"https://moved.example/kflogin.asp"});
}

TEST(Policies, ACopyInAWritableFolderKeepsTheOneFileBesideItself) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", sharedText(false));
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.client->startup.inifile, f.sim.appPath() + "\\Orvanekf.ini");
    EXPECT_EQ(f.client->startup.serverSetting.source, AddressSource::AgentFile);
    f.client->frmMain.setLeft(1500);
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    EXPECT_NE(f.readFile("Orvanekf.ini").find("Left=1500"), std::string::npos);
}

TEST(Policies, ABadAddressSetByPolicyShowsTheLocalPageNamingThePolicy) {
    Office o;
    ClientFixture& f = o.f;
    f.sim.setRegistryValue(HKEY_CURRENT_USER, common::kPolicyKey, "Address",
                           RegistryValue::text("ftp://desk.example/"));
    f.writeFile("Orvanekf.ini", sharedText(true));
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    EXPECT_TRUE(f.loginBrowser().navigations().empty()) << "nothing goes to any help desk";
    const std::string& page = f.loginBrowser().html();
    EXPECT_NE(page.find("HKEY_CURRENT_USER\\Software\\Policies\\Orvanekf"), std::string::npos);
    EXPECT_NE(page.find("ftp://desk.example/"), std::string::npos);
    EXPECT_EQ(page.find("Orvanekf.ini"), std::string::npos) << "no file holds it";
    EXPECT_EQ(page.find("[Server]"), std::string::npos);
}

TEST(Policies, AStringPolicyIsReadInFullAndWithoutItsNul) {
    // Longer than any buffer a guess would give, and once stored without its terminating NUL.
    const std::string longAddress = "https://desk.example/" + std::string(5000, 'a') + "/";
    for (const std::string& data : {longAddress + '\0', std::string(" desk.example:8080 ")}) {
        SCOPED_TRACE(data.substr(0, 40));
        ClientFixture f;
        f.sim.setRegistryValue(HKEY_LOCAL_MACHINE, common::kPolicyKey, "Address",
                               {toolkit::REG_SZ, data});
        ASSERT_TRUE(f.start());
        const std::string expected = toolkit::text::trim(data.substr(0, data.find('\0')));
        EXPECT_EQ(f.client->startup.serverSetting.value, expected);
    }
}

TEST(Policies, ADwordOfAnotherSizeIsIgnoredWithALineThatSaysItsSize) {
    ClientFixture f;
    f.sim.setRegistryValue(HKEY_CURRENT_USER, common::kPolicyKey, "Notify",
                           {toolkit::REG_DWORD, std::string("\0\0", 2)});
    ASSERT_TRUE(f.start());
    EXPECT_TRUE(f.client->startup.alerts.notify);
    std::vector<std::string> lines;
    for (const auto* e : f.sim.log().all<platform::sim::LogEvent>()) {
        if (e->text.starts_with("policy ")) {
            lines.push_back(e->text);
        }
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Notify ignored: it is a REG_DWORD of 2 bytes"), std::string::npos)
        << lines[0];
}

} // namespace
} // namespace app::test
