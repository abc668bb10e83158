// The browsers' downloads, saved into a Downloads folder of the test's own (the desktop's
// download folder as user-dirs.dirs names it) from the contract server: a name already taken,
// hostile names, an answer of a type no view shows, a cut-off answer; the notice at the end
// against the tests' notification server, and its click opening the folder through a stand-in
// folder handler of the test's own XDG folders; and the spell checking of the pages' text fields.
// Each test runs in a session of its own.

#include "GtkTestSupport.h"
#include "StandInProcess.h"
#include "platform/gtk/session/SupportLogPlace.h"
#include "platform/gtk/tray/DesktopNotifications.h"
#include "platform/gtk/web/Downloads.h"
#include "platform/gtk/web/SpellChecking.h"
#include "platform/gtk/web/WebData.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace platform::gtk::test {
namespace {

namespace fs = std::filesystem;

class BrowserForm : public toolkit::Form {
public:
    BrowserForm() : toolkit::Form({"Downloads", 3000, 2000, toolkit::IconId::Normal}) {}
    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
};

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the contract server sends as an attachment's body: n bytes of "0123456789" repeated.
std::string payload(std::size_t n) {
    std::string bytes;
    while (bytes.size() < n) {
        bytes += "0123456789";
    }
    return bytes.substr(0, n);
}

std::string percentEncoded(const std::string& text) {
    GCharPtr escaped(g_uri_escape_string(text.c_str(), nullptr, FALSE));
    return escaped.get();
}

// The support log's lines written while the object lives, read from the platform's log file.
class CapturedLog {
public:
    CapturedLog() : m_path(platform::gtk::supportLogFile()) {
        std::error_code error;
        m_from = fs::file_size(m_path, error);
        if (error) {
            m_from = 0;
        }
    }
    // The lines written so far that contain `what`.
    std::vector<std::string> lines(const std::string& what) const {
        std::vector<std::string> found;
        const std::string all = readFile(m_path);
        std::istringstream text(all.size() > m_from ? all.substr(m_from) : std::string());
        for (std::string line; std::getline(text, line);) {
            if (line.find(what) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    fs::path m_path;
    std::uintmax_t m_from = 0;
};

class Download : public GtkTest {
protected:
    Download() {
        const fs::path session = fs::path(g_get_user_cache_dir()).parent_path();
        folder = session / "Downloads";
        fs::create_directories(folder);
        writeFile(fs::path(g_get_user_config_dir()) / "user-dirs.dirs",
                  "XDG_DOWNLOAD_DIR=\"" + folder.string() + "\"\n");
        g_reload_user_special_dirs_cache();
        // The desktop's handler for folders, which records what it was asked to open.
        opened = session / "opened";
        const fs::path opener = session / "open-folder";
        writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        writeFile(fs::path(g_get_user_data_dir()) / "applications" / "test-folders.desktop",
                  "[Desktop Entry]\nType=Application\nName=Folders\nExec=" + opener.string() +
                      " %f\nMimeType=inode/directory;\n");
        writeFile(fs::path(g_get_user_config_dir()) / "mimeapps.list",
                  "[Default Applications]\ninode/directory=test-folders.desktop\n");
        notices.send("start");
        EXPECT_FALSE(notices.waitFor("started").empty());
        EXPECT_TRUE(
            harness->pumpUntil([&] { return platform().notifications().serverPresent(); }, 5000));
    }

    // Downloads from the contract server's attachment endpoint and gives the notice that
    // ends it, "" when none came.
    std::string download(const std::string& query) {
        form.browser.Navigate(server.url("/attachment?" + query));
        return notices.waitFor("notify ", kPatienceMs);
    }
    std::set<std::string> filesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    static std::string summaryAndBody(const std::string& title, const std::string& body) {
        return "\"summary\": \"" + title + "\", \"body\": \"" + body + "\"";
    }

    fs::path folder;
    fs::path opened;
    TestServer server;
    StandInProcess notices{*harness, StandInProcess::kNotificationServer};
    BrowserForm form;
};

TEST_F(Download, ATakenNameIsNeverEmptiedAndTheFileGoesBesideIt) {
    writeFile(folder / "report.csv", "the agent's own report");
    writeFile(folder / "report (1).csv", "an earlier download");
    CapturedLog log;
    const std::string notice = download("name=report.csv&n=1000&secret=s3cr3t");
    EXPECT_NE(notice.find(summaryAndBody("下载完成 Download finished", "report (2).csv")),
              std::string::npos)
        << notice;
    EXPECT_EQ(readFile(folder / "report.csv"), "the agent's own report");
    EXPECT_EQ(readFile(folder / "report (1).csv"), "an earlier download");
    EXPECT_EQ(readFile(folder / "report (2).csv"), payload(1000));
    EXPECT_EQ(filesInFolder(),
              (std::set<std::string>{"report.csv", "report (1).csv", "report (2).csv"}))
        << "nothing else is left in the folder";

    const std::vector<std::string> lines = log.lines("download");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/attachment saved as \"report (2).csv\""), std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("s3cr3t"), std::string::npos) << "no query string in the log";
    EXPECT_EQ(lines[0].find(folder.string()), std::string::npos) << "the file name alone";
}

TEST_F(Download, AClickOnTheNoticeOpensTheFolderWithTheDesktopsHandler) {
    const std::string notice = download("name=report.csv&n=10");
    ASSERT_NE(notice.find("下载完成 Download finished"), std::string::npos) << notice;
    const std::string id = notice.substr(std::string("notify {\"id\": ").size());
    notices.send("action " + id.substr(0, id.find(',')) + " default");
    EXPECT_TRUE(
        harness->pumpUntil([&] { return readFile(opened) == folder.string() + "\n"; }, kPatienceMs))
        << readFile(opened);
}

TEST_F(Download, HostileNamesAndUnshownTypesAreSavedUnderSafeNamesInTheFolder) {
    const struct {
        std::string query;
        std::string saved;
    } cases[] = {
        {"name=" + percentEncoded("../../evil.sh"), "evil.sh"},
        {"name=" + percentEncoded("/etc/cron.d/job"), "job"},
        {"name=" + percentEncoded(".bashrc"), "bashrc"},
        // WebKit itself makes control characters "_" (the name's own table has them gone).
        {"name=" + percentEncoded("a\x01"
                                  "b\x1b[0m\x7f.txt"),
         "a_b_[0m_.txt"},
        {"name=" + std::string(300, 'x') + ".csv", std::string(196, 'x') + ".csv"},
        // No name and a type no view shows: the address's last part names it, with WebKit's
        // extension for the type.
        {"type=application/zip", "attachment.zip"},
    };
    std::set<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string notice = download(c.query + "&n=20");
        EXPECT_NE(notice.find(summaryAndBody("下载完成 Download finished", c.saved)),
                  std::string::npos)
            << notice;
        EXPECT_EQ(readFile(folder / c.saved), payload(20));
        expected.insert(c.saved);
        EXPECT_EQ(filesInFolder(), expected);
    }
    const fs::path session = folder.parent_path();
    EXPECT_FALSE(fs::exists(session / "evil.sh"));
    EXPECT_FALSE(fs::exists(session.parent_path() / "evil.sh"));
}

TEST_F(Download, ACutOffAnswerLeavesNothingUnderItsNameAndSaysWhy) {
    writeFile(folder / "cut.csv", "kept");
    CapturedLog log;
    const std::string notice = download("name=cut.csv&n=5000&cut=1");
    EXPECT_NE(notice.find("\"summary\": \"下载失败 Download failed\", \"body\": \"cut.csv: "),
              std::string::npos)
        << notice;
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"cut.csv"});
    EXPECT_EQ(readFile(folder / "cut.csv"), "kept");
    const std::vector<std::string> lines = log.lines("download");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("of \"cut.csv\" failed: "), std::string::npos) << lines[0];
}

TEST(DownloadLog, TheAddressIsLoggedWithoutWhatMayBeSecret) {
    const struct {
        std::string uri;
        std::string logged;
    } cases[] = {
        {"https://help.example.com:8443/Lumrek/file.aspx?id=7&token=x#top",
         "https://help.example.com:8443/Lumrek/file.aspx"},
        {"http://agent:pass@127.0.0.1/a%20b.csv", "http://127.0.0.1/a%20b.csv"},
        {"data:text/csv;base64,c2VjcmV0", "data:"},
        {"blob:https://help.example.com/0c1d", "blob:https://help.example.com/0c1d"},
        {"not an address", "an address that does not parse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(Downloads::addressForLog(c.uri), c.logged);
    }
}

TEST(SpellChecking, TheAgentsLanguagesComeFromTheLocaleWithEnglishAfterThem) {
    const struct {
        std::vector<const gchar*> locale;
        std::vector<std::string> languages;
    } cases[] = {
        {{"zh_CN.UTF-8", "zh_CN", "zh", "C", nullptr}, {"zh_CN", "zh", "en_US"}},
        {{"en_GB.UTF-8", "en_GB", "en", "C", nullptr}, {"en_GB", "en"}},
        {{"de_DE@euro", "de_DE", "de", "en", "C", nullptr}, {"de_DE", "de", "en"}},
        {{"C", "POSIX", nullptr}, {"en_US"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.front());
        EXPECT_EQ(spellingLanguages(c.locale.data()), c.languages);
    }
}

class Spelling : public GtkTest {};

TEST_F(Spelling, ThePagesAreCheckedWithTheInstalledEnglishDictionary) {
    BrowserForm form;
    WebKitWebContext* context = sharedWebContext();
    // The dictionaries load once the loop is idle, after the first window is on the screen.
    EXPECT_TRUE(harness->pumpUntil(
        [&] { return webkit_web_context_get_spell_checking_enabled(context) != FALSE; }, 5000));
    // WebKit names the languages whose dictionaries it loaded.
    const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
    std::vector<std::string> languages;
    for (const gchar* const* name = loaded; name && *name; ++name) {
        languages.emplace_back(*name);
    }
    EXPECT_EQ(languages, std::vector<std::string>{"en_US"});
}

} // namespace
} // namespace platform::gtk::test
