// The help desk's address: section "Server", key "Address" of the user's settings file, then of
// the machine's shared one, then the built-in default (the shared file alone when it holds
// Lock=1); checked and put into its normal form, and a local page in the login window's browser
// for a value that does not parse.

#include "common/ServerAddress.h"

#include "ClientFixture.h"
#include "loginwindow/AddressNotice.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app::test {
namespace {

using common::AddressFault;

struct AddressCase {
    std::string text;
    std::string normal; // "" when the text does not parse
    AddressFault fault = AddressFault::None;
};

TEST(ServerAddress, AcceptedFormsTakeTheirNormalForm) {
    const std::vector<AddressCase> cases = {
        {"helpdesk.example.com", "http://helpdesk.example.com/Lumrek/"},
        {"127.0.0.1:8088", "http://127.0.0.1:8088/Lumrek/"},
        {"localhost:1", "http://localhost:1/Lumrek/"},
        {"desk:65535", "http://desk:65535/Lumrek/"},
        {"desk/help", "http://desk/help/"},
        {"http://desk", "http://desk/Lumrek/"},
        {"https://helpdesk.example.com/Lumrek/", "https://helpdesk.example.com/Lumrek/"},
        {"HTTPS://Desk.Example.com:8443/Lumrek", "https://Desk.Example.com:8443/Lumrek/"},
        {"Http://desk/a/b//", "http://desk/a/b/"},
        {"https://desk/", "https://desk/"},
        {"https://desk//", "https://desk/"},
        {"http://[::1]:8088/Lumrek/", "http://[::1]:8088/Lumrek/"},
        {"[fe80::1]", "http://[fe80::1]/Lumrek/"},
        {"  https://desk/x/  ", "https://desk/x/"},
        {"\thttp://desk_1/x/\t", "http://desk_1/x/"},
        {"http://desk/%E5%AE%A2/", "http://desk/%E5%AE%A2/"},
        {"https://" + std::string(2000 - 8 - 9, 'a') + "/Lumrek/",
         "https://" + std::string(2000 - 8 - 9, 'a') + "/Lumrek/"},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const common::ParsedAddress parsed = common::parseAddress(c.text);
        EXPECT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.address, c.normal);
    }
}

// The values a settings file may hold that do not parse, with what is wrong with each.
const std::vector<AddressCase>& badAddresses() {
    static const std::vector<AddressCase> cases = {
        {"ftp://desk/Lumrek/", "", AddressFault::UnknownScheme},
        {"file:///etc/passwd", "", AddressFault::UnknownScheme},
        {"javascript://alert(1)", "", AddressFault::UnknownScheme},
        {"://desk/", "", AddressFault::UnknownScheme},
        {"http://help desk/Lumrek/", "", AddressFault::Spaces},
        {"http://desk/Lu mrek/", "", AddressFault::Spaces},
        {"http://desk/\x01/", "", AddressFault::Spaces},
        {"http:///Lumrek/", "", AddressFault::EmptyHost},
        {"https://:8443/Lumrek/", "", AddressFault::EmptyHost},
        {":8088", "", AddressFault::EmptyHost},
        {"http://[]:80/", "", AddressFault::EmptyHost},
        {"http://desk:0/", "", AddressFault::BadPort},
        {"http://desk:65536/", "", AddressFault::BadPort},
        {"http://desk:99999999999/", "", AddressFault::BadPort},
        {"desk:", "", AddressFault::BadPort},
        {"desk:80a", "", AddressFault::BadPort},
        {"http://desk:-1/", "", AddressFault::BadPort},
        {"http://agent:secret@desk/Lumrek/", "", AddressFault::UserInfo},
        {"https://agent@desk/", "", AddressFault::UserInfo},
        {"http://de%73k/", "", AddressFault::BadHost},
        {"http://客服.example/", "", AddressFault::BadHost},
        {"http://[::1/", "", AddressFault::BadHost},
        {"http://desk/Lumrek/?x=1", "", AddressFault::BadFolder},
        {"http://desk/Lumrek/#top", "", AddressFault::BadFolder},
        {"http://desk/客服/", "", AddressFault::BadFolder},
        {"https://" + std::string(2000, 'a') + "/", "", AddressFault::TooLong},
    };
    return cases;
}

TEST(ServerAddress, BadFormsSayWhatIsWrong) {
    for (const AddressCase& c : badAddresses()) {
        SCOPED_TRACE(c.text.substr(0, 60));
        const common::ParsedAddress parsed = common::parseAddress(c.text);
        EXPECT_EQ(parsed.fault, c.fault);
        EXPECT_EQ(parsed.address, "");
    }
}

TEST(ServerAddress, TheDefaultIsTheOneTheClientWasBuiltFor) {
    EXPECT_EQ(common::defaultAddress(), "http://" ORVANEKF_TEST_HOST "/Lumrek/");
}

std::string server(const std::string& value) {
    return "[Server]\r\nAddress=" + value + "\r\n";
}

// The machine's shared settings file of a simulated client, in a folder of its own.
void giveSharedFile(ClientFixture& f, const char* content) {
    f.sim.sharedSettings = f.sim.appPath() + "\\shared\\Orvanekf.ini";
    std::filesystem::create_directories(f.sim.appFile("shared"));
    if (content) {
        f.writeFile("shared/Orvanekf.ini", content);
    }
}

TEST(ServerSetting, TheUsersFileComesFirstThenTheSharedFileThenTheDefault) {
    struct Case {
        const char* name;
        const char* user;   // nullptr: no file
        const char* shared; // nullptr: no file
        std::string base;
        // Lines added to the [Server] section of the shared and of the user's file.
        const char* sharedMore = "";
        const char* userMore = "";
    };
    const std::string builtIn = common::defaultAddress();
    const std::vector<Case> cases = {
        {"Neither", nullptr, nullptr, builtIn},
        {"OnlyUser", "https://user.example/desk/", nullptr, "https://user.example/desk/"},
        {"OnlyShared", nullptr, "shared.example:8080", "http://shared.example:8080/Lumrek/"},
        {"Both", "https://user.example/", "http://shared.example/", "https://user.example/"},
        {"UserEmpty", "", "https://shared.example", "https://shared.example/Lumrek/"},
        {"UserBlank", "   ", nullptr, builtIn},
        {"SharedEmpty", nullptr, "", builtIn},
        {"LockedSharedWins", "https://user.example/", "http://shared.example/",
         "http://shared.example/", "Lock=1\r\n"},
        {"LockWithSpaces", "https://user.example/", "http://shared.example/",
         "http://shared.example/", "Lock = 1 \r\n"},
        {"LockedWithoutAddressLocksTheDefault", "https://user.example/", "", builtIn, "Lock=1\r\n"},
        {"LockedOverABadUsersAddress", "http://bad host/", "shared.example",
         "http://shared.example/Lumrek/", "Lock=1\r\n"},
        {"LockZero", "https://user.example/", "http://shared.example/", "https://user.example/",
         "Lock=0\r\n"},
        {"LockOtherValue", "https://user.example/", "http://shared.example/",
         "https://user.example/", "Lock=yes\r\n"},
        {"LockInTheUsersFileCountsNot", "https://user.example/", "http://shared.example/",
         "https://user.example/", "", "Lock=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture g;
        giveSharedFile(g, c.shared ? (server(c.shared) + c.sharedMore).c_str() : nullptr);
        if (c.user) {
            g.writeFile("Orvanekf.ini", server(c.user) + c.userMore);
        }
        ASSERT_TRUE(g.start());
        EXPECT_EQ(common::baseAddress(), c.base);
        EXPECT_EQ(g.loginBrowser().navigations(), std::vector<std::string>{c.base + "kflogin.asp"});
    }
}

TEST(ServerSetting, AnAddressFromTheFileCarriesEveryPageAndThePoll) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", server("HTTPS://desk.example:8443/Lumrek"));
    const std::string base = "https://desk.example:8443/Lumrek/";
    f.sim.pageTitles[base + "kflogin.asp"] = "客服登录";
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    EXPECT_EQ(f.loginBrowser().url(), base + "kflogin.asp");
    f.loginBrowser().showPage(base + "kfadmin.asp", kManagementTitle);
    f.sim.advance(1000);
    ASSERT_TRUE(f.client->tray.added());
    ASSERT_NE(f.consoleBrowser(), nullptr);
    EXPECT_EQ(f.consoleBrowser()->navigations().back(), base + "main.asp");
    f.sim.advance(2000);
    EXPECT_EQ(f.sim.transfer(f.loginHandle())->lastUrl(), base + "l.asp?jsuserid=");
}

TEST(ServerSetting, ABadAddressShowsTheLocalPageAndNothingGoesOut) {
    for (const AddressCase& c : badAddresses()) {
        SCOPED_TRACE(c.text.substr(0, 60));
        ClientFixture g;
        // A good shared address does not stand in for the user's bad one: the agent must see
        // what is wrong with the file that wins.
        giveSharedFile(g, server("https://shared.example/").c_str());
        const std::string file =
            "; kept as it is\r\n" + server(c.text) + "[Position]\r\nLeft=1500\r\nTop=3000\r\n";
        g.writeFile("Orvanekf.ini", file);
        ASSERT_TRUE(g.start());
        g.sim.advance(60000);

        platform::sim::SimBrowser& browser = g.loginBrowser();
        EXPECT_TRUE(browser.navigations().empty()) << "no page of any help desk is asked for";
        EXPECT_EQ(browser.url(), "about:blank");
        EXPECT_EQ(browser.locationName(), loginwindow::kAddressNoticeTitle);
        const std::string& page = browser.html();
        EXPECT_NE(page.find(g.sim.appPath() + "\\Orvanekf.ini"), std::string::npos);
        EXPECT_NE(page.find("[Server]"), std::string::npos);
        EXPECT_NE(page.find("Address"), std::string::npos);
        EXPECT_NE(page.find("服务器地址有误"), std::string::npos) << "the caption's language";
        EXPECT_NE(page.find("Help desk address not valid"), std::string::npos) << "and English";
        EXPECT_EQ(page.find("<script"), std::string::npos) << "the value is shown as text only";
        EXPECT_EQ(g.client->frmMain.caption(), loginwindow::kAddressNoticeTitle);

        EXPECT_EQ(g.sim.transfer(g.loginHandle())->requestCount(), 0);
        EXPECT_FALSE(g.client->tray.added());

        // The window still closes, and the file waits untouched for whoever fixes it.
        g.client->frmMain.setLeft(3000);
        g.sim.clickCloseBox(g.loginHandle());
        EXPECT_TRUE(g.sim.ended());
        EXPECT_EQ(g.sim.log().all<platform::sim::WritePrivateProfileStringA>().size(), 0u);
        EXPECT_EQ(g.readFile("Orvanekf.ini"), file);
    }
}

TEST(ServerSetting, TheLocalPageNamesTheSharedFileWhenThatHoldsTheBadValue) {
    ClientFixture f;
    giveSharedFile(f, server("http://agent:pw@desk/").c_str());
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    const std::string& page = f.loginBrowser().html();
    EXPECT_NE(page.find(f.sim.sharedSettings), std::string::npos);
    EXPECT_NE(page.find("user:password@"), std::string::npos);
}

TEST(ServerSetting, TheValueOnTheLocalPageIsShownAsTextAndCut) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", server("<script>x</script>" + std::string(300, 'a')));
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    const std::string& page = f.loginBrowser().html();
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page.find(std::string(200, 'a')), std::string::npos);
}

TEST(ServerSetting, SavingThePositionKeepsTheServerSectionAndEveryOtherLine) {
    const std::string before = "\xEF\xBB\xBF; the help desk of the second floor\r\n" +
                               server("https://desk.example/") +
                               "Note=set by the administrator\r\n"
                               "[Position]\r\nLeft=15\r\nTop=30\r\n"
                               "[Other]\r\nKey=value\r\n";
    ClientFixture f;
    f.writeFile("Orvanekf.ini", before);
    ASSERT_TRUE(f.start());
    f.client->frmMain.setLeft(1500);
    f.client->frmMain.setTop(3000);
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    std::string after = before;
    after.replace(after.find("Left=15\r\n"), 9, "Left=1500\r\n");
    after.replace(after.find("Top=30\r\n"), 8, "Top=3000\r\n");
    EXPECT_EQ(f.readFile("Orvanekf.ini"), after);
    for (const auto* write : f.sim.log().all<platform::sim::WritePrivateProfileStringA>()) {
        EXPECT_EQ(write->section, "Position") << "the client never writes [Server]";
    }
}

} // namespace
} // namespace app::test
