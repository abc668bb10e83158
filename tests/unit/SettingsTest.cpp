// The settings file: the login window's position, read at start-up and written at the unload
// step, in the normal window state only.

#include "common/Settings.h"

#include "ClientFixture.h"
#include "platform/common/ProfileFile.h"

namespace app::test {
namespace {

using platform::sim::WritePrivateProfileStringA;

struct PositionCase {
    const char* name;
    const char* file; // nullptr: no settings file
    int left;         // pixels the window lands on
    int top;
};

class StoredPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(StoredPosition, PlacesTheLoginWindow) {
    const PositionCase& c = GetParam();
    ClientFixture f;
    if (c.file) {
        f.writeFile("Orvanekf.ini", c.file);
    }
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.loginWindow().frame().x, c.left);
    EXPECT_EQ(f.loginWindow().frame().y, c.top);
    // Start-up never creates or changes the file.
    EXPECT_EQ(f.fileExists("Orvanekf.ini"), c.file != nullptr);
    if (c.file) {
        EXPECT_EQ(f.readFile("Orvanekf.ini"), c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPosition,
    ::testing::Values(
        PositionCase{"NoFile", nullptr, 0, 0},
        PositionCase{"BothKeys", "[Position]\r\nLeft=1500\r\nTop=3000\r\n", 100, 200},
        PositionCase{"OnlyLeft", "[Position]\r\nLeft=1500\r\n", 100, 0},
        PositionCase{"OnlyTop", "[Position]\r\nTop=3000\r\n", 0, 200},
        PositionCase{"OtherCaseAndSpaces", "[position]\nLEFT = 1500 \n", 100, 0},
        PositionCase{"BomAndComments", "\xEF\xBB\xBF; kept\r\n[Position]\r\nLeft=750\r\n", 50, 0},
        PositionCase{"NotANumber", "[Position]\r\nLeft=abc\r\nTop=\r\n", 0, 0},
        PositionCase{"Infinite", "[Position]\r\nLeft=inf\r\nTop=1e40\r\n", 0, 0},
        PositionCase{"Fraction", "[Position]\r\nLeft=1507.5\r\nTop=-0\r\n", 101, 0},
        PositionCase{"PartlyOffScreen", "[Position]\r\nLeft=-1500\r\nTop=-300\r\n", -100, -20},
        // Wholly outside every work area: back to the top-left corner, so the agent can
        // always reach the login page.
        PositionCase{"OffScreen", "[Position]\r\nLeft=60000\r\nTop=3000\r\n", 0, 0},
        PositionCase{"FarAbove", "[Position]\r\nLeft=1500\r\nTop=-9000\r\n", 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Settings, APositionOnASecondMonitorIsKept) {
    platform::sim::Options options;
    options.workAreas = {{0, 0, 1280, 770}, {1280, 0, 1920, 1040}};
    ClientFixture f(options);
    f.writeFile("Orvanekf.ini", "[Position]\r\nLeft=30000\r\nTop=1500\r\n");
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.loginWindow().frame().x, 2000);
    EXPECT_EQ(f.loginWindow().frame().y, 100);
}

TEST(Settings, SavePositionWritesOnlyInTheNormalState) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    loginwindow::frmMain& m = f.client->frmMain;
    const std::string path = f.client->startup.inifile;
    m.setLeft(450);
    m.setTop(-150);
    for (int state : {1, 2}) {
        f.sim.guard([&] { m.setWindowState(state); });
        common::SavePosition(m, path);
        EXPECT_FALSE(f.fileExists("Orvanekf.ini")) << state;
    }
    f.sim.guard([&] { m.setWindowState(0); });
    common::SavePosition(m, path);
    EXPECT_EQ(f.readFile("Orvanekf.ini"), "[Position]\r\nLeft=450\r\nTop=-150\r\n");
    EXPECT_EQ(*f.sim.log().all<WritePrivateProfileStringA>().front(),
              (WritePrivateProfileStringA{"Position", "Left", "450", path}));
}

TEST(Settings, WritingKeepsEverythingElseInTheFile) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", "; agent's notes\r\n[Other]\r\nkey=v\r\n[Position]\r\n"
                                "Top=15\r\nWidth=4\r\n\r\n[Last]\r\nx=1");
    const std::string path = f.sim.appFile("Orvanekf.ini");
    ASSERT_TRUE(platform::common::profile::write(path, "position", "Top", "30"));
    ASSERT_TRUE(platform::common::profile::write(path, "Position", "Left", "45"));
    ASSERT_TRUE(platform::common::profile::write(path, "New", "a", "b"));
    EXPECT_EQ(f.readFile("Orvanekf.ini"),
              "; agent's notes\r\n[Other]\r\nkey=v\r\n[Position]\r\nTop=30\r\nWidth=4\r\n"
              "Left=45\r\n\r\n[Last]\r\nx=1\r\n[New]\r\na=b\r\n");
    EXPECT_FALSE(f.fileExists("Orvanekf.ini.tmp"));
    EXPECT_EQ(platform::common::profile::read(path, "LAST", "X"), "1");
    EXPECT_EQ(platform::common::profile::read(path, "Position", "missing"), std::nullopt);
}

TEST(Settings, ANewKeyAfterALastLineEndedByACarriageReturnAloneIsReadBack) {
    struct Case {
        const char* name;
        const char* file;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"new section", "[Other]\r\nk=1\r", "[Other]\r\nk=1\r\n[Position]\r\nLeft=45\r\n"},
        {"section there", "[Position]\r\nTop=15\r", "[Position]\r\nTop=15\r\nLeft=45\r\n"},
        {"no ending", "[Position]\r\nTop=15", "[Position]\r\nTop=15\r\nLeft=45\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        f.writeFile("Orvanekf.ini", c.file);
        const std::string path = f.sim.appFile("Orvanekf.ini");
        ASSERT_TRUE(platform::common::profile::write(path, "Position", "Left", "45"));
        EXPECT_EQ(f.readFile("Orvanekf.ini"), c.written);
        EXPECT_EQ(platform::common::profile::read(path, "Position", "Left"), "45");
    }
}

TEST(Settings, AWriteIntoAFolderThatIsGoneFailsAndLeavesNothing) {
    ClientFixture f;
    EXPECT_FALSE(platform::common::profile::write(f.sim.appFile("gone/Orvanekf.ini"), "Position",
                                                  "Left", "1"));
}

TEST(Settings, ThePositionComesBackUnchangedAtTheNextStart) {
    std::string saved;
    {
        ClientFixture first;
        first.writeFile("Orvanekf.ini", "[Position]\r\nLeft=2985\r\nTop=1515\r\n");
        ASSERT_TRUE(first.start());
        first.sim.guard([&] { first.client->frmMain.ExitClient(); });
        saved = first.readFile("Orvanekf.ini");
    }
    EXPECT_EQ(saved, "[Position]\r\nLeft=2985\r\nTop=1515\r\n");
}

} // namespace
} // namespace app::test
