// The support log on Linux: the file under $XDG_STATE_HOME (or ~/.local/state), its lines
// stamped with the local time and offset, the platform's own line first and its other lines beside
// the client's.

#include "GtkTestSupport.h"
#include "platform/gtk/session/SupportLogPlace.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <unistd.h>
#include <vector>

namespace platform::gtk::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Sets an environment variable for the test's time, and puts the old value back after it.
class Environment {
public:
    Environment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        set(value);
    }
    ~Environment() { set(m_old); }

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(GtkSupportLogPlace, IsTheStateFolderOrItsDefault) {
    const fs::path home = g_get_home_dir();
    const fs::path byDefault = home / ".local/state/orvanekf/orvanekf.log";
    struct Row {
        std::optional<std::string> state;
        fs::path file;
    };
    // A relative or empty value is one the base directories say to ignore.
    const std::vector<Row> rows{{"/srv/agent/state", "/srv/agent/state/orvanekf/orvanekf.log"},
                                {std::nullopt, byDefault},
                                {"", byDefault},
                                {"state", byDefault}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state.value_or("(unset)"));
        Environment state("XDG_STATE_HOME", row.state);
        EXPECT_EQ(supportLogFile(), row.file);
    }
}

class OwnerForm : public toolkit::Form {
public:
    OwnerForm() : toolkit::Form({"Log owner", 3000, 2000, toolkit::IconId::Normal}) {}
};

// The state folder is the test's own before the platform writes anything.
class SupportLog : public ::testing::Test {
protected:
    ~SupportLog() override {
        harness.reset();
        fs::remove_all(state);
    }
    const fs::path state =
        fs::temp_directory_path() / ("orvanekf-state-" + std::to_string(getpid()));
    const fs::path file = state / "orvanekf" / "orvanekf.log";
    Environment place{"XDG_STATE_HOME", state.string()};
    std::unique_ptr<toolkit::test::ContractHarness> harness = toolkit::test::makeHarness();
};

TEST_F(SupportLog, LandsUnderTheStateFolderWithThePlatformsOwnLines) {
    toolkit::platform().logEvent("start: a test's first line");
    // The session's window manager has an XEmbed tray, which takes the icon.
    OwnerForm owner;
    toolkit::NOTIFYICONDATAA_V1 data{};
    data.cbSize = sizeof data;
    data.hWnd = owner.hWnd();
    data.uID = 1;
    data.uFlags = toolkit::NIF_ICON;
    data.hIcon = toolkit::platform().icon(toolkit::IconId::Normal);
    ASSERT_NE(toolkit::system().Shell_NotifyIconA(toolkit::NIM_ADD, &data), 0);
    // The notification server is asked for its name without waiting; its line comes later.
    const auto saysServer = [&] {
        for (const std::string& line : linesOf(file)) {
            if (line.find(" notification server: ") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(harness->pumpUntil(saysServer, kPatienceMs));

    const std::vector<std::string> lines = linesOf(file);
    ASSERT_GE(lines.size(), 3u);
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d )";
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "start: a test's first line")))
        << lines[1];
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(stamp + "platform: Linux .*, GTK 3\\.\\d+\\.\\d+, "
                                                      "WebKitGTK 2\\.\\d+\\.\\d+")))
        << lines[0];
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& line) {
                               return std::regex_match(line, std::regex(stamp + "tray: XEmbed"));
                           }),
              lines.end());
    toolkit::system().Shell_NotifyIconA(toolkit::NIM_DELETE, &data);
}

} // namespace
} // namespace platform::gtk::test
