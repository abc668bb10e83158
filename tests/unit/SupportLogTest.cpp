// The support log's lines as the client writes them: the start and where the address came from,
// a scripted day of duty changes and poll failures, a second start, the end; and nothing secret
// in any of them.

#include "ClientFixture.h"
#include "loginwindow/ShowYourself.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace app::test {
namespace {

using platform::sim::HttpAnswer;
using platform::sim::LogEvent;
using platform::sim::Millis;

constexpr Millis kMinute = 60 * 1000;

std::vector<std::string> lines(ClientFixture& f, std::size_t from = 0) {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < f.sim.log().size(); ++i) {
        if (const LogEvent* e = f.sim.log()[i].as<LogEvent>()) {
            texts.push_back(e->text);
        }
    }
    return texts;
}

void giveSharedFile(ClientFixture& f, const char* content) {
    f.sim.sharedSettings = f.sim.appPath() + "\\shared\\Orvanekf.ini";
    std::filesystem::create_directories(f.sim.appFile("shared"));
    f.writeFile("shared/Orvanekf.ini", content);
}

TEST(SupportLog, TheStartNamesTheVersionTheHelpDeskAndWhereItsAddressCameFrom) {
    struct Row {
        const char* what;
        const char* agentFile;  // nullptr: none
        const char* sharedFile; // nullptr: none
        std::string line;
    };
    const std::string start = std::string("start: Orvanekf ") + ORVANEKF_TEST_VERSION + ", ";
    const std::vector<Row> rows{
        {"built in", nullptr, nullptr,
         start + "help desk " + common::defaultAddress() + " (built in)"},
        {"the agent's file", "[Server]\r\nAddress=desk.example:8088\r\n",
         "[Server]\r\nAddress=other.example\r\n",
         start + "help desk http://desk.example:8088/Lumrek/ (agent's file)"},
        {"the shared file", "[Position]\r\nLeft=0\r\n",
         "[Server]\r\nAddress=https://desk.example/kf/\r\n",
         start + "help desk https://desk.example/kf/ (shared file)"},
        // The text of an address that does not parse is never written: this one carries a
        // password.
        {"an address that does not parse", "[Server]\r\nAddress=http://agent:pw5@desk/\r\n",
         nullptr,
         start + "no help desk: the address from the agent's file does not parse (a user name "
                 "or password before the host)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClientFixture f;
        if (row.agentFile) {
            f.writeFile("Orvanekf.ini", row.agentFile);
        }
        if (row.sharedFile) {
            giveSharedFile(f, row.sharedFile);
        }
        ASSERT_TRUE(f.start());
        ASSERT_FALSE(lines(f).empty()) << f.sim.log();
        EXPECT_EQ(lines(f).front(), row.line);
    }
}

// What the help desk does with a poll from now on.
enum class Desk { Answers, Down, SignsOut };

struct ScriptedDesk {
    explicit ScriptedDesk(ClientFixture& f) {
        f.sim.responder = [mode = mode](const std::string&) {
            HttpAnswer answer;
            if (*mode == Desk::Down) {
                answer.status = toolkit::TransferOutcome::kTransferFailed;
            } else if (*mode == Desk::SignsOut) {
                answer.status = 401;
            }
            return answer;
        };
    }
    std::shared_ptr<Desk> mode = std::make_shared<Desk>(Desk::Answers);
};

TEST(SupportLog, ADayReadsAsItWent) {
    ClientFixture f;
    f.writeFile("Orvanekf.ini", "[Server]\r\nAddress=desk.example\r\n");
    ScriptedDesk desk(f);
    ASSERT_TRUE(f.startAndLogin());

    struct Step {
        const char* what;
        Desk desk;
        Millis ms;
        std::vector<std::string> lines; // what the step adds to the log
    };
    const std::vector<Step> day{
        {"a quiet morning", Desk::Answers, 30 * kMinute, {}},
        // Ten minutes down: two lines, not one every cycle.
        {"the help desk goes down",
         Desk::Down,
         10 * kMinute,
         {"poll failing (transfer failed)",
          "out of contact (no answer for 15 s, the last poll transfer failed)"}},
        {"it is back",
         Desk::Answers,
         kMinute,
         {"poll answered again (answered 200)", "on duty (answered 200)"}},
        {"one failed poll is forgiven, but logged",
         Desk::Down,
         3000,
         {"poll failing (transfer failed)"}},
        {"and the next one works", Desk::Answers, kMinute, {"poll answered again (answered 200)"}},
        {"the session times out", Desk::SignsOut, 5 * kMinute, {"signed out (answered 401)"}},
    };
    for (const Step& step : day) {
        SCOPED_TRACE(step.what);
        const std::size_t from = f.sim.log().size();
        *desk.mode = step.desk;
        f.sim.advance(step.ms);
        EXPECT_EQ(lines(f, from), step.lines);
    }

    std::size_t from = f.sim.log().size();
    *desk.mode = Desk::Answers;
    f.login();
    EXPECT_EQ(lines(f, from), std::vector<std::string>{"on duty (logged in)"});

    from = f.sim.log().size();
    f.sim.broadcast(loginwindow::kShowYourselfMessage);
    EXPECT_EQ(lines(f, from), std::vector<std::string>{"second start: the client shows itself"});

    from = f.sim.log().size();
    EXPECT_FALSE(f.sim.guard([&] { f.client->frmMain.ExitClient(); }));
    EXPECT_EQ(lines(f, from), std::vector<std::string>{"end (Exit)"});
}

TEST(SupportLog, ADesktopWithoutATraySaysSoOnce) {
    ClientFixture f;
    f.sim.trayAvailable = false;
    ASSERT_TRUE(f.start());
    f.sim.advance(1000);
    f.login();
    f.sim.recreateTaskbar(); // still no tray: no second line
    const std::vector<std::string> texts = lines(f);
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "tray: none (no notification area took the icon)"),
        1);
}

TEST(SupportLog, HoldsNoCookieQueryOrVisitorText) {
    ClientFixture f;
    const std::string kCookie = "ASPSESSIONIDQ=SECRETCOOKIE";
    const std::string kQueryValue = "SECRETQUERY";
    const std::string kVisitorText = "SECRETVISITOR";
    // Each poll's outcome names the address that answered, with its query; the session's cookie
    // rides in a redirect to the login page, and the body holds what a visitor wrote.
    auto answers = std::make_shared<int>(0);
    f.sim.responder = [&, answers](const std::string& url) {
        HttpAnswer answer;
        switch ((*answers)++ % 4) {
        case 0:
            answer.body = kVisitorText;
            answer.finalUrl = url;
            break;
        case 1:
            answer.status = 503;
            answer.body = kVisitorText;
            answer.finalUrl = url + "&" + kCookie;
            break;
        case 2:
            answer.status = toolkit::TransferOutcome::kTransferFailed;
            break;
        default:
            answer.finalUrl = kLoginPage + "?" + kCookie + "&back=" + url;
            break;
        }
        return answer;
    };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.guard([&] { f.client->frmMain.Text1.setText(kQueryValue); });
    f.sim.advance(10 * kMinute);
    f.login();
    f.sim.advance(kMinute);

    const std::vector<std::string> texts = lines(f);
    ASSERT_GT(texts.size(), 3u) << f.sim.log();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        for (const std::string& secret :
             {std::string("SECRET"), std::string("jsuserid"), std::string("?"), kCookie}) {
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        }
    }
}

} // namespace
} // namespace app::test
