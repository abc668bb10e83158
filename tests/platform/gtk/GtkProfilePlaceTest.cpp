// Where the Linux profile functions keep the settings file: beside the client when its folder is
// writable, in a per-user copy under $XDG_CONFIG_HOME/Orvanekf/ when it is not (an installed
// client under /opt).

#include "platform/common/ProfileFile.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/session/ProfilePlace.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::gtk::ProfilePlace;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A folder of the test's own that an unprivileged user can reach, removed at the end.
class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvanekf-place.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::permissions(root, kReadOnlyFolder | fs::perms::owner_write);
    }
    void TearDown() override {
        // A folder a test made read-only must be opened again before its files can go.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(root, error);
    }
    fs::path root;
};

const std::string kShared =
    "[Position]\r\nLeft=100\r\nTop=200\r\n[Site]\r\nNote=from the admin\r\n";

class Place : public Scratch {
protected:
    // The client's folder is writable or not as the test says; the system is not asked, so
    // that the cases run the same for root, who may write anywhere.
    bool clientFolderWritable = false;
    fs::path client() const { return root / "client"; }
    fs::path userFolder() const { return root / "config" / "Orvanekf"; }
    ProfilePlace place() const {
        return ProfilePlace(userFolder(), [this](const fs::path& folder) {
            return folder != client() || clientFolderWritable;
        });
    }
    std::string ini() const { return (client() / "Orvanekf.ini").string(); }
    std::string copy() const { return (userFolder() / "Orvanekf.ini").string(); }

    void SetUp() override {
        Scratch::SetUp();
        fs::create_directories(client());
        put(ini(), kShared);
    }
};

TEST(ProfilePlaceUserFolder, FollowsTheXdgBaseDirectoryRules) {
    struct Case {
        const char* configHome;
        const char* home;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"/srv/agent/cfg", "/home/agent", "/srv/agent/cfg/Orvanekf"},
        {nullptr, "/home/agent", "/home/agent/.config/Orvanekf"},
        {"", "/home/agent", "/home/agent/.config/Orvanekf"},
        {"cfg", "/home/agent", "/home/agent/.config/Orvanekf"}, // relative: ignored
        {nullptr, nullptr, "/.config/Orvanekf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configHome ? c.configHome : "(unset)");
        EXPECT_EQ(ProfilePlace::userFolderFrom(c.configHome, c.home), fs::path(c.folder));
    }
}

TEST_F(Place, AWritableFolderKeepsTheFileBesideTheClientEvenWithAUserCopy) {
    clientFolderWritable = true;
    EXPECT_EQ(place().toRead(ini()), ini());
    EXPECT_EQ(place().toWrite(ini()), ini());
    EXPECT_FALSE(fs::exists(userFolder())) << "nothing is made for the user";

    // A copy left by an installed client belongs to that client, not to a portable one.
    fs::create_directories(userFolder());
    put(copy(), "[Position]\r\nLeft=9\r\n");
    EXPECT_EQ(place().toRead(ini()), ini());
    EXPECT_EQ(place().toWrite(ini()), ini());
}

TEST_F(Place, AnUnwritableFolderIsReadUntilTheFirstWriteCopiesItForTheUser) {
    EXPECT_EQ(place().toRead(ini()), ini()) << "the shared file holds the settings at first";
    EXPECT_FALSE(fs::exists(userFolder())) << "reading makes nothing";

    const std::string target = place().toWrite(ini());
    ASSERT_EQ(target, copy());
    EXPECT_EQ(contents(copy()), kShared) << "the copy starts from the shared file";
    ASSERT_TRUE(platform::common::profile::write(target, "Position", "Left", "555"));

    EXPECT_EQ(place().toRead(ini()), copy());
    EXPECT_EQ(platform::common::profile::read(place().toRead(ini()), "Position", "Left"), "555");
    EXPECT_EQ(platform::common::profile::read(place().toRead(ini()), "Position", "Top"), "200");
    EXPECT_EQ(platform::common::profile::read(place().toRead(ini()), "Site", "Note"),
              "from the admin");
    EXPECT_EQ(contents(ini()), kShared) << "the shared file is never written";

    // Later writes keep the user's copy: the shared file is not copied over it again.
    EXPECT_EQ(place().toWrite(ini()), copy());
    EXPECT_EQ(platform::common::profile::read(copy(), "Position", "Left"), "555");
}

TEST_F(Place, TheMachinesSettingsFileIsReadWhereItIsWhateverCopyTheUserHas) {
    // The user's copy has the name the machine's file would have there, and must not stand in
    // for it: the client reads the machine's file only for what the user's copy leaves out.
    fs::create_directories(userFolder());
    put(copy(), "[Position]\r\nLeft=9\r\n");
    const ProfilePlace unwritable(userFolder(), [](const fs::path&) { return false; });
    EXPECT_EQ(unwritable.toRead(ProfilePlace::kSharedFile), ProfilePlace::kSharedFile);
    EXPECT_EQ(unwritable.toRead(ini()), copy());
}

TEST_F(Place, WithoutASharedFileTheUserCopyStartsEmptyInFoldersMadeForIt) {
    fs::remove(ini());
    EXPECT_EQ(place().toRead(ini()), ini());
    EXPECT_EQ(place().toWrite(ini()), copy());
    EXPECT_TRUE(fs::is_directory(userFolder())) << "config/ and config/Orvanekf/ are made";
    EXPECT_FALSE(fs::exists(copy())) << "the write itself makes the file";
}

// Runs `body` as a user without privileges, as an agent runs the client: in a child process
// that gives up root first when the tests run as root (root may write into any folder, so the
// system would never say no). Gives the body's result, or -1 when the child did not end well.
int asUnprivilegedUser(const std::function<int()>& body) {
    if (geteuid() != 0) {
        return body();
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            _exit(99);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class ProfileFunctions : public Scratch {};

TEST_F(ProfileFunctions, KeepAPerUserCopyOnlyWhereTheAgentCannotWrite) {
    const fs::path config = root / "config";
    fs::create_directories(config);
    fs::permissions(config, fs::perms::all);
    struct Case {
        std::string folder;
        fs::perms mode;
        bool written;
        std::string file; // where Left=555 is found afterwards, "" for nowhere
    };
    const std::vector<Case> cases = {
        {"installed", kReadOnlyFolder, true, "config/Orvanekf/Orvanekf.ini"},
        {"portable", fs::perms::all, true, "portable/Orvanekf.ini"},
        // A folder that is not there fails the write as it always did, and makes no copy.
        {"missing", fs::perms::none, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path folder = root / c.folder;
        if (c.folder != "missing") {
            fs::create_directories(folder);
            put(folder / "Orvanekf.ini", kShared);
            fs::permissions(folder, c.mode);
        }
        // The client names its file in its home platform's form.
        const std::string named = folder.string() + "\\Orvanekf.ini";
        const int result = asUnprivilegedUser([&] {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            platform::gtk::GtkPlatform platform(0, nullptr);
            toolkit::System& sys = platform.system();
            const bool wrote =
                sys.WritePrivateProfileStringA("Position", "Left", "555", named.c_str()) != 0;
            char buffer[32] = {};
            sys.GetPrivateProfileStringA("Position", "Left", "0", buffer, sizeof buffer,
                                         named.c_str());
            const bool readBack = std::string(buffer) == (wrote ? "555" : "0");
            return (wrote ? 1 : 0) | (readBack ? 0 : 2);
        });
        EXPECT_EQ(result, c.written ? 1 : 0) << "1: written, 2: read back wrong, -1/99: no child";
        if (!c.file.empty()) {
            EXPECT_EQ(platform::common::profile::read((root / c.file).string(), "Position", "Left"),
                      "555");
            EXPECT_EQ(platform::common::profile::read((root / c.file).string(), "Position", "Top"),
                      "200");
        }
        if (c.folder == "installed") {
            EXPECT_EQ(contents(folder / "Orvanekf.ini"), kShared);
        }
        fs::remove_all(config / "Orvanekf");
    }
}

} // namespace
