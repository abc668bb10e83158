// The agent's own settings file of a per-machine install: made at the first write from the
// shared file, without its [Server] and [Alerts], and never for a file in a writable folder.

#include "platform/win32/AgentSettings.h"

#include "Win32Fixture.h"
#include "platform/win32/WideText.h"

#include <filesystem>
#include <fstream>

namespace platform::win32::test {
namespace {

using AgentSettingsTest = Win32Fixture;

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(AgentSettingsTest, TheFirstWriteMakesTheAgentsFileFromTheSharedOneButItsAddressAndAlerts) {
    const std::filesystem::path shared = folder / L"Program Files" / L"Orvanekf.ini";
    const std::filesystem::path agent = folder / L"AppData" / L"Orvanekf" / L"Orvanekf.ini";
    std::filesystem::create_directories(shared.parent_path());
    std::filesystem::create_directories(agent.parent_path().parent_path());
    const std::string sharedText = "; the administrator's\r\n[Server]\r\nAddress=desk.example\r\n"
                                   "Lock=1\r\n[Alerts]\r\nSound=0\r\n[Other]\r\nKey=value\r\n";
    std::ofstream(shared, std::ios::binary) << sharedText;

    const AgentSettings place(fromWide(shared.wstring()), fromWide(agent.wstring()));
    EXPECT_EQ(place.sharedFile(), fromWide(shared.wstring()));
    EXPECT_EQ(place.agentFile(fromWide(shared.wstring())), fromWide(agent.wstring()));
    EXPECT_EQ(place.agentFile("C:\\elsewhere\\Orvanekf.ini"), "C:\\elsewhere\\Orvanekf.ini");

    toolkit::System& sys = toolkit::system();
    const std::string agentAnsi = sys.toAnsi(fromWide(agent.wstring()));
    place.prepareWrite(agentAnsi.c_str());
    EXPECT_EQ(textOf(agent), "; the administrator's\r\n[Other]\r\nKey=value\r\n");
    EXPECT_EQ(textOf(shared), sharedText);

    // Once there, the agent's file is the agent's: it is never made again.
    std::ofstream(agent, std::ios::binary) << "[Position]\r\nLeft=15\r\n";
    place.prepareWrite(agentAnsi.c_str());
    EXPECT_EQ(textOf(agent), "[Position]\r\nLeft=15\r\n");
}

TEST_F(AgentSettingsTest, AClientInAWritableFolderHasTheOneFileBesideItself) {
    EXPECT_TRUE(AgentSettings::folderTakesFiles(folder.wstring()));
    // A missing folder is no refusal: the write fails by itself, as it always did.
    EXPECT_TRUE(AgentSettings::folderTakesFiles((folder / L"gone").wstring()));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the probe leaves nothing";

    const AgentSettings place("C:\\Users\\agent\\Orvanekf\\Orvanekf.ini", "");
    EXPECT_EQ(place.sharedFile(), "");
    EXPECT_EQ(place.agentFile("C:\\Users\\agent\\Orvanekf\\Orvanekf.ini"),
              "C:\\Users\\agent\\Orvanekf\\Orvanekf.ini");
    // The test's own executable sits in a folder it can write.
    toolkit::Platform& client = platform;
    EXPECT_EQ(client.sharedSettingsFile(), "");
    const std::string named = client.appPath() + "\\Orvanekf.ini";
    EXPECT_EQ(client.agentSettingsFile(named), named);
}

} // namespace
} // namespace platform::win32::test
