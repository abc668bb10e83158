// The settings file's [Alerts]: Notify, Sound and Repeat, from the user's file, then from the
// machine's shared file; a value that is not one of the allowed ones is the default, and the
// client never writes them.

#include "common/AlertSettings.h"

#include "ClientFixture.h"

#include <filesystem>

namespace app::test {
namespace {

using common::AlertSettings;

// Two helpers that turn text into values are checked first on their own, against a table of texts.
// Then whole clients are started on settings files written beforehand, and the values they hold in
// startup.alerts are compared. Last, the simulator's call log shows when the settings are read and
// what is written back. Each client gets its own fixture, and files must be in place before it
// starts.
TEST(AlertSettings, ValuesAreReadAsTheirDefaultUnlessTheyAreAllowed) {
    struct Case {
        const char* text;
        bool switchOn; // as Notify or Sound, whose default is on
        unsigned repeat;
    };
    // Every text goes through both functions. For Repeat, 0 stays 0, while 2 and 9 are raised to
    // 10; 11 and 86400 are kept, but 86401 gives the default 0 rather than being cut to the limit.
    const Case cases[] = {
        {"", true, 0},
        {"0", false, 0},
        {"1", true, 10},
        {" 0 ", false, 0},
        {"2", true, 10},
        {"yes", true, 0},
        {"-1", true, 0},
        {"00", true, 0},
        {"9", true, 10},
        {"10", true, 10},
        {"11", true, 11},
        {"1.5", true, 0},
        {"30s", true, 0},
        {"+30", true, 0},
        {"86400", true, 86400},
        {"86401", true, 0},
        {"99999999999999999999", true, 0},
        {"0x1E", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(common::switchValue(c.text, true), c.switchOn);
        EXPECT_EQ(common::repeatValue(c.text), c.repeat);
    }
    // With a default of on, the table cannot tell a fallback from a value read as on. A default of
    // off separates them: "bad" gives false, "1" gives true.
    EXPECT_FALSE(common::switchValue("bad", false));
    EXPECT_TRUE(common::switchValue("1", false));
}

// The machine's shared settings file of a simulated client, in a folder of its own.
void giveSharedFile(ClientFixture& f, const char* content) {
    f.sim.sharedSettings = f.sim.appPath() + "\\shared\\Orvanekf.ini";
    // An output stream creates no folders, so without this writeFile would fail silently and the
    // case would run with no shared file.
    std::filesystem::create_directories(f.sim.appFile("shared"));
    f.writeFile("shared/Orvanekf.ini", content);
}

TEST(AlertSettings, EachKeyComesFromTheUsersFileThenTheSharedOneThenTheDefault) {
    struct Case {
        const char* name;
        const char* user;   // nullptr: no file
        const char* shared; // nullptr: no file
        AlertSettings expected;
    };
    // The lookup goes key by key: in UserBeforeShared, Sound=1 is the user's and Repeat=20 the
    // shared one. An empty value passes the search on, but a bad one ends it, so Sound=off gives
    // true despite the shared 0.
    const Case cases[] = {
        {"NoFiles", nullptr, nullptr, {true, true, 0}},
        {"UserOnly", "[Alerts]\r\nSound=0\r\nRepeat=60\r\n", nullptr, {true, false, 60}},
        {"SharedOnly", nullptr, "[Alerts]\r\nNotify=0\r\n", {false, true, 0}},
        {"UserBeforeShared",
         "[Alerts]\r\nSound=1\r\n",
         "[Alerts]\r\nSound=0\r\nRepeat=20\r\n",
         {true, true, 20}},
        {"AnEmptyValueLetsTheSharedOneApply",
         "[Alerts]\r\nNotify=\r\n",
         "[Alerts]\r\nNotify=0\r\n",
         {false, true, 0}},
        {"ABadUserValueIsTheDefault",
         "[Alerts]\r\nSound=off\r\n",
         "[Alerts]\r\nSound=0\r\n",
         {true, true, 0}},
        {"OtherSectionsDoNotCount",
         "[Position]\r\nSound=0\r\n[Server]\r\nRepeat=30\r\n",
         nullptr,
         {true, true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        if (c.user) {
            f.writeFile("Orvanekf.ini", c.user);
        }
        if (c.shared) {
            giveSharedFile(f, c.shared);
        }
        ASSERT_TRUE(f.start());
        EXPECT_EQ(f.client->startup.alerts, c.expected);
    }
}

TEST(AlertSettings, AreReadBeforeTheLoginWindowLoadsAndNeverWritten) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", "[Alerts]\r\nRepeat=5\r\n");
    ASSERT_TRUE(f.startAndLogin());
    const platform::sim::SimLog& log = f.sim.log();
    const long read = log.indexOf<platform::sim::GetPrivateProfileStringA>(
        [](const auto& e) { return e.section == "Alerts" && e.key == "Repeat"; });
    const long create = log.indexOf<platform::sim::WindowCreated>();
    // A negative index would also be less than create, so the read has to be proved found before
    // the order means anything.
    ASSERT_GE(read, 0);
    EXPECT_LT(read, create);
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    for (const auto* write : log.all<platform::sim::WritePrivateProfileStringA>()) {
        EXPECT_EQ(write->section, "Position");
    }
    // The loop above also passes when nothing is written, so the whole file is compared.
    EXPECT_EQ(f.readFile("Orvanekf.ini"),
              "[Alerts]\r\nRepeat=5\r\n[Position]\r\nLeft=0\r\nTop=0\r\n");
}

} // namespace
} // namespace app::test
