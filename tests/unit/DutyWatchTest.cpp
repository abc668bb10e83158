// The duty state from the poll's own outcome: on duty, signed out, out of contact; what the
// agent sees of it in the tray and the login window; the line for support at each change; and
// the alert rules, which go on exactly as before.

#include "watch/DutyWatch.h"

#include "ClientFixture.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace app::test {
namespace {

using platform::sim::GetLocalTime;
using platform::sim::HttpAnswer;
using platform::sim::Millis;
using platform::sim::OutputDebugStringA;
using platform::sim::Shell_NotifyIconA;
using platform::sim::sndPlaySoundA;
using watch::DutyState;

constexpr Millis kCycle = 3000;
const std::string kWaiting = "v1 m1\n";

std::string unreachableSince(const std::string& hhmm) {
    return "自 " + hhmm + " 起无法连接客服系统 - Help desk unreachable since " + hhmm;
}
const std::string kSignedOutTip = "已退出登录，请重新登录 - Signed out, please log in again";

// What the help desk does with a poll.
enum class Poll {
    Ok,
    Waiting,
    Unauthorized,
    Forbidden,
    ToLoginPage,
    Failed,
    Unavailable,
    NotFound,
    Hung
};

HttpAnswer answerFor(Poll poll) {
    HttpAnswer answer;
    switch (poll) {
    case Poll::Ok:
        break;
    case Poll::Waiting:
        answer.body = kWaiting;
        break;
    case Poll::Unauthorized:
        answer.status = 401;
        break;
    case Poll::Forbidden:
        answer.status = 403;
        answer.body = "<html><title>403 Forbidden</title></html>";
        break;
    case Poll::ToLoginPage:
        answer.body = "<html><title>客服登录</title><form>...</form></html>";
        answer.finalUrl = kLoginPage + "?from=l.asp";
        break;
    case Poll::Failed:
        answer.status = toolkit::TransferOutcome::kTransferFailed;
        break;
    case Poll::Unavailable:
        answer.status = 503;
        answer.body = "<h1>Service Unavailable</h1>";
        break;
    case Poll::NotFound:
        answer.status = 404;
        answer.body = "<h1>Not Found</h1>";
        break;
    case Poll::Hung:
        // Far beyond a cycle, and answered in the end.
        answer.body = kWaiting;
        answer.delayMs = 19500;
        break;
    }
    return answer;
}

// The length the alert rules are to be handed for a poll: the body of a 2xx answer as read;
// the login page of a signed-out answer, an error page and a failed transfer count as nothing
// waiting.
std::size_t handedLength(Poll poll) {
    switch (poll) {
    case Poll::Unauthorized:
    case Poll::Forbidden:
    case Poll::ToLoginPage:
    case Poll::Failed:
    case Poll::Unavailable:
    case Poll::NotFound:
        return 0;
    default:
        return answerFor(poll).body.size();
    }
}

bool answered2xx(Poll poll) {
    const HttpAnswer answer = answerFor(poll);
    return answer.status >= 200 && answer.status <= 299 && answer.finalUrl.empty();
}

enum class Icon { Normal, Blinking, Grey };

struct Expected {
    DutyState state;
    Icon icon;
    // The tray tip; "" for the login window's caption.
    std::string tip;
    bool loginWindowShown;
    // How often the login window's browser has been sent to the login page, and the console's
    // to the main page, so far.
    int loginPages;
    int mainPages;
};

struct Row {
    const char* what;
    Poll poll; // what each poll that goes out during the row gets
    Millis ms;
    Expected expected;
    // Something the agent does at the row's start.
    std::function<void(ClientFixture&)> agent = {};
};

// The agent logs in again inside the login window: its page moves on to the management page.
void logsInInTheLoginWindow(ClientFixture& f) {
    f.loginBrowser().showPage(common::pageAddress("kfadmin.asp"), kManagementTitle);
}

struct Sequence {
    const char* name;
    std::vector<Row> rows;
};

// The tray's story during a row as text, handles named: what the chime and the tray calls did.
using Trace = std::vector<std::string>;

struct RowRecord {
    // What the alert rules did from the first answer read in the row on, which is what the
    // row's polls cause.
    Trace alerts;
};

class Runner {
public:
    explicit Runner(ClientFixture& f) : m_f(f) {}

    std::string iconName(toolkit::HICON icon) {
        if (icon == m_f.client->frmMain.icon()) {
            return "normal";
        }
        if (m_f.client->Form1.isLoaded() && icon == m_f.client->Form1.icon()) {
            return "grey";
        }
        return "icon " + std::to_string(icon);
    }

    // With `alertsOnly`, the duty display's own change of the tray is left out: the first call
    // after the line of a change of the duty state, at the same moment.
    Trace trace(Millis from, Millis to, bool alertsOnly = false) {
        Trace out;
        Millis dutyChange = -1;
        for (const platform::sim::LogEntry& entry : m_f.sim.log()) {
            if (entry.as<OutputDebugStringA>() && alertsOnly) {
                dutyChange = entry.at;
                continue;
            }
            const bool display = entry.as<Shell_NotifyIconA>() && dutyChange == entry.at;
            if (entry.as<Shell_NotifyIconA>()) {
                dutyChange = -1;
            }
            if (display || entry.at <= from || entry.at > to) {
                continue;
            }
            std::ostringstream line;
            line << "+" << entry.at - m_start << " ";
            if (entry.as<sndPlaySoundA>()) {
                line << "chime";
            } else if (const Shell_NotifyIconA* call = entry.as<Shell_NotifyIconA>()) {
                line << "tray " << call->message << " " << iconName(call->data.hIcon) << " "
                     << m_f.sim.codePage().toUtf8(std::string(
                            call->data.szTip, strnlen(call->data.szTip, sizeof call->data.szTip)));
            } else {
                continue;
            }
            out.push_back(line.str());
        }
        return out;
    }

    // Runs the rows; `answers` decides each poll's answer from the row's.
    std::vector<RowRecord> run(const std::vector<Row>& rows,
                               const std::function<HttpAnswer(Poll)>& answers,
                               const std::function<void(const Row&, const RowRecord&)>& check) {
        const Row* current = nullptr;
        m_f.sim.responder = [&](const std::string&) { return answers(current->poll); };
        std::vector<RowRecord> records;
        if (!m_f.startAndLogin()) {
            ADD_FAILURE() << "no login";
            return records;
        }
        m_start = m_f.sim.clock().now();
        // Each row ends halfway between two polls' answers, after two blink steps.
        m_f.sim.advance(kCycle / 2);
        for (const Row& row : rows) {
            current = &row;
            const Millis from = m_f.sim.clock().now();
            RowRecord record;
            if (row.agent) {
                m_f.sim.guard([&] { row.agent(m_f); });
            }
            m_f.sim.advance(row.ms);
            Millis answered = m_f.sim.clock().now();
            for (const platform::sim::LogEntry& entry : m_f.sim.log()) {
                if (entry.at > from && entry.as<platform::sim::GetChunk>()) {
                    answered = std::min(answered, entry.at);
                }
            }
            record.alerts = trace(answered - 1, m_f.sim.clock().now(), true);
            check(row, record);
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    ClientFixture& m_f;
    Millis m_start = 0;
};

class DutyTable : public ::testing::TestWithParam<Sequence> {};

TEST_P(DutyTable, ShowsTheDutyStateAndLeavesTheAlertRulesAsTheyWere) {
    const Sequence& sequence = GetParam();
    std::vector<RowRecord> records;
    {
        ClientFixture f;
        Runner runner(f);
        DutyState last = DutyState::OnDuty;
        records = runner.run(sequence.rows, answerFor, [&](const Row& row, const RowRecord&) {
            SCOPED_TRACE(row.what);
            const Expected& e = row.expected;
            loginwindow::frmMain& m = f.client->frmMain;
            EXPECT_EQ(m.duty().state(), e.state);

            ASSERT_EQ(f.sim.trayIcons().size(), 1u);
            const platform::sim::TrayIcon& icon = f.sim.trayIcons().begin()->second;
            EXPECT_EQ(icon.tip, e.tip.empty() ? m.caption() : e.tip);
            const Millis now = f.sim.clock().now();
            const Trace lately = runner.trace(now - kCycle / 2 + 100, now);
            switch (e.icon) {
            case Icon::Normal:
                EXPECT_EQ(runner.iconName(icon.hIcon), "normal");
                EXPECT_FALSE(m.Timer1.enabled());
                break;
            case Icon::Blinking: {
                EXPECT_TRUE(m.Timer1.enabled());
                const auto shows = [&](const std::string& name) {
                    return std::any_of(lately.begin(), lately.end(), [&](const std::string& t) {
                        return t.find(" " + name + " ") != std::string::npos;
                    });
                };
                EXPECT_TRUE(shows("normal") && shows("grey")) << ::testing::PrintToString(lately);
                break;
            }
            case Icon::Grey:
                // Steady: at most the change to it, and no blink step's picture.
                EXPECT_EQ(runner.iconName(icon.hIcon), "grey");
                EXPECT_LE(lately.size(), 1u) << ::testing::PrintToString(lately);
                for (const std::string& t : lately) {
                    EXPECT_NE(t.find(" grey " + e.tip), std::string::npos) << t;
                }
                break;
            }

            EXPECT_EQ(f.loginWindow().visible(), e.loginWindowShown);
            // The login watch runs exactly while the login window waits for the agent.
            EXPECT_EQ(m.Timer4.enabled(), e.loginWindowShown);
            const auto count = [](const std::vector<std::string>& pages, const std::string& page) {
                return static_cast<int>(std::count(pages.begin(), pages.end(), page));
            };
            EXPECT_EQ(count(f.loginBrowser().navigations(), kLoginPage), e.loginPages);
            EXPECT_EQ(count(f.consoleBrowser()->navigations(), kMainPage), e.mainPages);
            // One icon throughout, added once.
            const auto added = f.sim.log().all<Shell_NotifyIconA>();
            EXPECT_EQ(std::count_if(added.begin(), added.end(),
                                    [](const Shell_NotifyIconA* c) {
                                        return c->message == toolkit::NIM_ADD;
                                    }),
                      1);

            // One line for support at each change, none otherwise.
            std::size_t lines = 0;
            for (const platform::sim::LogEntry& entry : f.sim.log()) {
                lines += entry.at > now - row.ms && entry.as<OutputDebugStringA>() ? 1 : 0;
            }
            EXPECT_EQ(lines, e.state == last ? 0u : 1u);
            last = e.state;

            // The poll never stops.
            EXPECT_NE(m.Timer2.enabled(), m.Timer3.enabled());
            if (row.ms >= kCycle && row.poll != Poll::Hung) {
                EXPECT_GE(f.sim.log().all<platform::sim::Execute>().size(), 1u);
            }
            EXPECT_EQ(f.sim.transfer(f.loginHandle())->overlaps(), 0);
        });
    }

    // The same polls answered as a help desk of today answers them: 200, with the body that
    // the alert rules were handed. In every row whose polls were answered 2xx, the chime and
    // the tray do what they did there.
    ClientFixture reference;
    Runner referenceRunner(reference);
    const std::vector<RowRecord> today = referenceRunner.run(
        sequence.rows,
        [](Poll poll) {
            HttpAnswer answer;
            answer.body = std::string(handedLength(poll), 'x');
            answer.body.replace(0, std::min(answer.body.size(), kWaiting.size()),
                                kWaiting.substr(0, answer.body.size()));
            answer.delayMs = answerFor(poll).delayMs;
            return answer;
        },
        [](const Row&, const RowRecord&) {});
    ASSERT_EQ(today.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Row& row = sequence.rows[i];
        if (!answered2xx(row.poll)) {
            continue;
        }
        SCOPED_TRACE(row.what);
        EXPECT_EQ(records[i].alerts, today[i].alerts);
    }
}

const Expected kOnDuty{DutyState::OnDuty, Icon::Normal, "", false, 1, 1};
const Expected kAlert{DutyState::OnDuty, Icon::Blinking, "", false, 1, 1};

Expected signedOut(int loginPages, int mainPages = 1) {
    return {DutyState::SignedOut, Icon::Grey, kSignedOutTip, true, loginPages, mainPages};
}
Expected unreachable(const std::string& since, bool loginWindowShown = false, int loginPages = 1) {
    return {DutyState::OutOfContact, Icon::Grey, unreachableSince(since),
            loginWindowShown,        loginPages, 1};
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, DutyTable,
    ::testing::Values(
        Sequence{"AnsweredPollsStayOnDuty",
                 {{"an empty answer", Poll::Ok, kCycle, kOnDuty},
                  {"something waits", Poll::Waiting, kCycle, kAlert},
                  {"it still waits", Poll::Waiting, 2 * kCycle, kAlert},
                  {"answered", Poll::Ok, kCycle, kOnDuty}}},
        Sequence{"A401BringsTheLoginWindowBackAndALoginThereEndsIt",
                 {{"something waits", Poll::Waiting, kCycle, kAlert},
                  {"401", Poll::Unauthorized, kCycle, signedOut(2)},
                  {"401 again: nothing more happens", Poll::Unauthorized, 3 * kCycle, signedOut(2)},
                  {"the agent logs in in the login window",
                   Poll::Ok,
                   kCycle,
                   {DutyState::OnDuty, Icon::Normal, "", false, 2, 2},
                   logsInInTheLoginWindow},
                  {"the poll is answered again",
                   Poll::Waiting,
                   kCycle,
                   {DutyState::OnDuty, Icon::Blinking, "", false, 2, 2}}}},
        Sequence{"A403EndsWithASignInInsideTheConsole",
                 {{"an empty answer", Poll::Ok, kCycle, kOnDuty},
                  {"403 with a page", Poll::Forbidden, kCycle, signedOut(2)},
                  {"answered: signed in elsewhere",
                   Poll::Ok,
                   kCycle,
                   {DutyState::OnDuty, Icon::Normal, "", false, 2, 1}}}},
        Sequence{"ARedirectToTheLoginPageIsSignedOutAndNothingWaiting",
                 {{"redirected to the login page", Poll::ToLoginPage, kCycle, signedOut(2)},
                  {"and again", Poll::ToLoginPage, kCycle, signedOut(2)},
                  {"answered: something waits",
                   Poll::Waiting,
                   kCycle,
                   {DutyState::OnDuty, Icon::Blinking, "", false, 2, 1}}}},
        Sequence{"FailedTransfersFor15sAreOutOfContact",
                 {{"answered for a minute", Poll::Ok, 20 * kCycle, kOnDuty},
                  {"failed for 13.5 s", Poll::Failed, 4 * kCycle, kOnDuty},
                  {"failed for 14.999 s", Poll::Failed, kCycle / 2 - 1, kOnDuty},
                  {"failed for 15 s", Poll::Failed, 1, unreachable("08:01")},
                  {"failed on", Poll::Failed, kCycle / 2 + 2 * kCycle, unreachable("08:01")},
                  {"answered again", Poll::Ok, kCycle, kOnDuty}}},
        Sequence{
            "ServerErrorsAreNoVisitorAndNoContact",
            {{"503 with a page: no alert", Poll::Unavailable, kCycle, kOnDuty},
             {"503 for 15 s: out of contact", Poll::Unavailable, 4 * kCycle, unreachable("08:00")},
             {"answered with something waiting", Poll::Waiting, kCycle, kAlert},
             {"404 for 15 s", Poll::NotFound, 5 * kCycle, unreachable("08:00")},
             {"answered with nothing waiting", Poll::Ok, kCycle, kOnDuty}}},
        Sequence{"AHungPollIsOutOfContactWhileItHangs",
                 {{"something waits", Poll::Waiting, kCycle, kAlert},
                  {"a poll hangs for 12 s", Poll::Hung, 4 * kCycle, kAlert},
                  {"and 15 s", Poll::Hung, kCycle, unreachable("08:00")},
                  {"it is answered in the end", Poll::Ok, 2 * kCycle, kAlert},
                  {"answered", Poll::Ok, kCycle, kOnDuty}}},
        Sequence{"SignedOutThenOutOfContactThenSignedOutAgain",
                 {{"401", Poll::Unauthorized, kCycle, signedOut(2)},
                  {"the help desk is gone for 15 s", Poll::Failed, 5 * kCycle,
                   unreachable("08:00", true, 2)},
                  {"back, and the session is gone", Poll::Unauthorized, kCycle, signedOut(3)},
                  {"answered: signed in elsewhere",
                   Poll::Ok,
                   kCycle,
                   {DutyState::OnDuty, Icon::Normal, "", false, 3, 1}}}}),
    [](const auto& row) { return std::string(row.param.name); });

// The agent's first login gives the duty state; the time before it has none, whatever the poll
// would say.
TEST(DutyWatch, ThereIsNoDutyStateBeforeTheFirstLoginAndTheLoginChangesNothingSeen) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.advance(5000);
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::None);
    EXPECT_TRUE(f.sim.log().all<OutputDebugStringA>().empty());
    f.login();
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::OnDuty);
    // Right after the login the tip is still the one the icon was added with.
    EXPECT_EQ(f.sim.trayIcons().begin()->second.tip, "Orvane在线客服客户端");
    const auto tray = f.sim.log().all<Shell_NotifyIconA>();
    ASSERT_EQ(tray.size(), 1u);
    EXPECT_EQ(tray[0]->message, toolkit::NIM_ADD);
    const auto lines = f.sim.log().all<OutputDebugStringA>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->text, "2026-12-21 08:00:06 Orvanekf: on duty (logged in)\n");
}

TEST(DutyWatch, EachChangeWritesOneLineWithTheLocalTimeAndTheReason) {
    ClientFixture f;
    Poll poll = Poll::Ok;
    f.sim.responder = [&](const std::string&) { return answerFor(poll); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.log().clear();
    poll = Poll::Unavailable;
    f.sim.advance(6 * kCycle);
    poll = Poll::Failed;
    f.sim.advance(6 * kCycle);
    poll = Poll::ToLoginPage;
    f.sim.advance(kCycle);
    poll = Poll::Ok;
    f.sim.advance(kCycle);
    poll = Poll::Unauthorized;
    f.sim.advance(kCycle);
    std::vector<std::string> lines;
    for (const OutputDebugStringA* line : f.sim.log().all<OutputDebugStringA>()) {
        lines.push_back(line->text.value_or("(null)"));
    }
    const std::vector<std::string> expected = {
        "2026-12-21 08:00:17 Orvanekf: out of contact (no answer for 15 s, the last poll "
        "answered 503)\n",
        "2026-12-21 08:00:41 Orvanekf: signed out (answered 200 from " + kLoginPage + ")\n",
        "2026-12-21 08:00:44 Orvanekf: on duty (answered 200)\n",
        "2026-12-21 08:00:47 Orvanekf: signed out (answered 401)\n"};
    EXPECT_EQ(lines, expected);
    // The time is asked for each answer that counts as contact (the last one's time is the
    // one out of contact names) and for each change's line, never for a poll without one: out
    // of contact once, then the login page, the 200 and the 401 each an answer and a change.
    EXPECT_EQ(f.sim.log().all<GetLocalTime>().size(), 1u + 3u * 2u);
}

TEST(DutyWatch, TheLastContactIsTheWallClocksTimeOfTheLastAnswerEvenAcrossASuspend) {
    ClientFixture f;
    Poll poll = Poll::Ok;
    f.sim.responder = [&](const std::string&) { return answerFor(poll); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(10 * kCycle); // answered until 08:00:32
    // The machine sleeps for an hour and wakes on a network without the help desk. The
    // monotonic clock that the timers run on kept still meanwhile.
    f.sim.wallClockAheadMs = 60 * 60 * 1000;
    poll = Poll::Failed;
    f.sim.advance(6 * kCycle);
    ASSERT_EQ(f.client->frmMain.duty().state(), DutyState::OutOfContact);
    ASSERT_EQ(f.sim.trayIcons().size(), 1u);
    EXPECT_EQ(f.sim.trayIcons().begin()->second.tip, unreachableSince("08:00"));
    ASSERT_EQ(f.sim.balloons().size(), 1u);
    EXPECT_NE(f.sim.balloons().begin()->second.text.find("No answer since 08:00:"),
              std::string::npos)
        << f.sim.balloons().begin()->second.text;
    // The line for support has the time of the change itself.
    EXPECT_EQ(f.sim.log().all<OutputDebugStringA>().back()->text.value_or(""),
              "2026-12-21 09:00:47 Orvanekf: out of contact (no answer for 15 s, the last poll "
              "transfer failed)\n");
}

TEST(DutyWatch, AFailureBeforeContactIsLostIsNamedInTheLine) {
    ClientFixture f;
    f.sim.responder = [&](const std::string&) { return answerFor(Poll::Failed); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(15000);
    const auto lines = f.sim.log().all<OutputDebugStringA>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1]->text, "2026-12-21 08:00:17 Orvanekf: out of contact (no answer for 15 "
                              "s, the last poll transfer failed)\n");
}

// Which form of a tip fits depends on the code page: the Chinese text takes two bytes a
// character in 936, three in UTF-8; the English goes first, the Chinese stays.
TEST(DutyTip, TheLongestFormThatFitsTheTipFieldWholeInTheCodePage) {
    struct Case {
        int codePage;
        std::string outOfContact;
        std::string signedOut;
    };
    const std::vector<Case> cases = {
        {936, unreachableSince("09:05"), kSignedOutTip},
        {65001, "自 09:05 起无法连接客服系统 - No contact since 09:05",
         "已退出登录，请重新登录 - Signed out: log in again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        platform::sim::Options options;
        options.codePage = c.codePage;
        platform::sim::SimPlatform sim(options);
        EXPECT_EQ(watch::dutyTip(DutyState::OutOfContact, "09:05"), c.outOfContact);
        EXPECT_EQ(watch::dutyTip(DutyState::SignedOut, ""), c.signedOut);
        for (const std::string& tip : {c.outOfContact, c.signedOut}) {
            EXPECT_TRUE(common::tipFits(tip));
            EXPECT_LE(toolkit::system().toAnsi(tip).size(), 63u);
        }
    }
}

TEST(DutyTip, ReachesTheShellWholeInTheRecordsField) {
    platform::sim::Options options;
    options.codePage = 65001;
    ClientFixture f(options);
    f.sim.responder = [&](const std::string&) { return answerFor(Poll::Unauthorized); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    const auto tray = f.sim.log().all<Shell_NotifyIconA>();
    ASSERT_FALSE(tray.empty());
    const toolkit::NOTIFYICONDATAA_V1& record = tray.back()->data;
    const std::string expected = "已退出登录，请重新登录 - Signed out: log in again";
    EXPECT_EQ(std::string(record.szTip), expected);
    EXPECT_EQ(record.szTip[expected.size()], '\0');
    EXPECT_EQ(record.uFlags, toolkit::NIF_MESSAGE | toolkit::NIF_ICON | toolkit::NIF_TIP);
    EXPECT_EQ(record.hIcon, f.client->Form1.icon());
}

// A new taskbar while the agent is signed out gets the same one icon back, grey, with the tip
// that says so.
TEST(DutyDisplay, ANewTaskbarGetsTheDutyStatesPictureAndTip) {
    ClientFixture f;
    f.sim.responder = [&](const std::string&) { return answerFor(Poll::Unauthorized); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    ASSERT_EQ(f.client->frmMain.duty().state(), DutyState::SignedOut);
    f.sim.recreateTaskbar();
    ASSERT_EQ(f.sim.trayIcons().size(), 1u);
    EXPECT_EQ(f.sim.trayIcons().begin()->second.tip, kSignedOutTip);
    EXPECT_EQ(f.sim.trayIcons().begin()->second.hIcon, f.client->Form1.icon());
}

// The login window's browser still shows the management page of the first login until the
// login page has loaded, which a slow help desk makes take more than one tick of the login
// watch: that page is no new sign-in.
TEST(SignInAgain, TheManagementPageLeftFromTheLoginBeforeIsNoNewSignIn) {
    ClientFixture f;
    f.sim.responder = [&](const std::string&) { return answerFor(Poll::Unauthorized); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.pageLoadMs = 2500;
    f.sim.advance(kCycle);
    ASSERT_EQ(f.client->frmMain.duty().state(), DutyState::SignedOut);
    ASSERT_TRUE(f.loginWindow().visible());
    // On top: brought to the front, and still kept above the other windows.
    EXPECT_GE(
        f.sim.log().indexOf<platform::sim::BroughtToFront>(
            [&](const platform::sim::BroughtToFront& e) { return e.hWnd == f.loginHandle(); }),
        0);
    EXPECT_TRUE(f.loginWindow().topmost);
    f.sim.advance(2000); // two ticks of the login watch on the old page
    EXPECT_TRUE(f.loginWindow().visible());
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::SignedOut);
    f.sim.advance(1000); // the login page is there now
    EXPECT_EQ(f.client->frmMain.caption(), "客服登录");
    f.login();
    EXPECT_FALSE(f.loginWindow().visible());
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::OnDuty);
    EXPECT_FALSE(f.client->frmMain.Timer4.enabled());
}

// A tick that fails on the way back from a sign-in does it all again at the next tick, and
// never takes the first login's road (a second icon, the request timer switched on beside the
// collect timer).
TEST(SignInAgain, AFailureOnTheWayLeavesTheLoginWatchRunningAndTheNextTickDoesItAll) {
    ClientFixture f;
    f.sim.responder = [&](const std::string&) { return answerFor(Poll::Unauthorized); };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle);
    f.sim.advance(1000);
    ASSERT_EQ(f.client->frmMain.caption(), "客服登录");
    f.consoleBrowser()->failNextNavigation = true;
    f.login();
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::SignedOut);
    EXPECT_TRUE(f.client->frmMain.Timer4.enabled());
    f.sim.advance(1000);
    EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::OnDuty);
    EXPECT_FALSE(f.client->frmMain.Timer4.enabled());
    EXPECT_EQ(f.consoleBrowser()->navigations(), (std::vector<std::string>{kMainPage, kMainPage}));
    const auto tray = f.sim.log().all<Shell_NotifyIconA>();
    EXPECT_EQ(
        std::count_if(tray.begin(), tray.end(),
                      [](const Shell_NotifyIconA* c) { return c->message == toolkit::NIM_ADD; }),
        1);
    f.sim.advance(10 * kCycle);
    EXPECT_NE(f.client->frmMain.Timer2.enabled(), f.client->frmMain.Timer3.enabled());
}

// The poll that is under way while the agent signs in again was asked with the session that
// had ended: its 401 says nothing of the new session, and the login window stays hidden.
TEST(SignInAgain, TheAnswerToAPollSentBeforeTheLoginIsNoNewSignOut) {
    ClientFixture f;
    bool signedIn = false;
    f.sim.responder = [&](const std::string&) {
        HttpAnswer answer = answerFor(signedIn ? Poll::Ok : Poll::Unauthorized);
        answer.delayMs = 1500;
        return answer;
    };
    ASSERT_TRUE(f.startAndLogin());
    f.sim.advance(kCycle + 1000); // the first answer, read 1000 ms late
    ASSERT_EQ(f.client->frmMain.duty().state(), DutyState::SignedOut);
    // The next poll goes out with the old session's cookie, then the agent signs in.
    f.sim.advance(2500);
    ASSERT_TRUE(f.client->frmMain.Inet1.StillExecuting());
    signedIn = true;
    f.login();
    ASSERT_EQ(f.client->frmMain.duty().state(), DutyState::OnDuty);
    for (int cycle = 0; cycle < 3; ++cycle) {
        f.sim.advance(kCycle);
        EXPECT_EQ(f.client->frmMain.duty().state(), DutyState::OnDuty);
        EXPECT_FALSE(f.loginWindow().visible());
    }
    // Still one sign-out: the one that began it.
    EXPECT_EQ(std::count(f.loginBrowser().navigations().begin(),
                         f.loginBrowser().navigations().end(), kLoginPage),
              2);
}

} // namespace
} // namespace app::test
