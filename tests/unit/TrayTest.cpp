// The tray icon's record and operations, and the re-creation of the taskbar.

#include "ClientFixture.h"
#include "common/TrayRecord.h"
#include "watch/TrayMeaning.h"

namespace app::test {
namespace {

using platform::sim::Shell_NotifyIconA;

std::string tipBytes(const toolkit::NOTIFYICONDATAA_V1& r) {
    return std::string(r.szTip, 64);
}

TEST(TrayRecord, AddModifyAndDeleteHandTheShellTheWholeRecord) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    const auto calls = f.sim.log().all<Shell_NotifyIconA>();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->message, toolkit::NIM_ADD);
    const toolkit::NOTIFYICONDATAA_V1& add = calls[0]->data;
    EXPECT_EQ(trayFields(add), f.designedTrayFields());
    // The tip right after the login is the start-up caption, in code page 936, then its NUL and
    // spaces to the end of the field.
    std::string tip = f.sim.codePage().fromUtf8("Orvane在线客服客户端");
    ASSERT_EQ(tip.size(), 20u);
    tip += '\0';
    tip.append(64 - tip.size(), ' ');
    EXPECT_EQ(tipBytes(add), tip);
    EXPECT_EQ(f.sim.trayIcons().begin()->second.tip, "Orvane在线客服客户端");

    // The first modification carries the caption of its moment, the page title seen at the
    // login; traydata keeps the start-up values.
    f.sim.guard([&] { f.client->tray.ModifyTrayIcon(f.client->Form1.icon()); });
    const Shell_NotifyIconA& modify = *f.sim.log().all<Shell_NotifyIconA>().back();
    EXPECT_EQ(modify.message, toolkit::NIM_MODIFY);
    EXPECT_EQ(modify.data.hIcon, f.client->Form1.icon());
    EXPECT_EQ(f.sim.trayIcons().begin()->second.tip, kManagementTitle);
    EXPECT_EQ(f.client->startup.traydata.hIcon, f.client->frmMain.icon());
    EXPECT_EQ(f.client->startup.traydata.szTip.substr(0, 27), "Orvane在线客服客户端");

    f.sim.guard([&] { f.client->tray.DeleteTrayIcon(); });
    EXPECT_EQ(f.sim.log().all<Shell_NotifyIconA>().back()->message, toolkit::NIM_DELETE);
    EXPECT_TRUE(f.sim.trayIcons().empty());
}

TEST(TrayRecord, TheDeleteNamesTheIconByWindowAndIdAlone) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    common::TrayRecord& t = f.client->startup.traydata;
    t.hIcon = 0;
    t.uFlags = 0;
    t.szTip = common::tipText("something else");
    f.sim.guard([&] { f.client->tray.DeleteTrayIcon(); });
    EXPECT_TRUE(f.sim.trayIcons().empty());
}

struct TipCase {
    const char* name;
    int codePage;
    std::string caption;
    std::string field; // the bytes up to and including the NUL
};

class Tip : public ::testing::TestWithParam<TipCase> {};

TEST_P(Tip, EndsWithItsNulInsideTheFieldAndNeverWithHalfACharacter) {
    const TipCase& c = GetParam();
    platform::sim::Options options;
    options.codePage = c.codePage;
    platform::sim::SimPlatform sim(options);
    common::TrayRecord record;
    record.szTip = common::tipText(c.caption);
    EXPECT_EQ(toolkit::text::length(record.szTip), 64u);
    const toolkit::NOTIFYICONDATAA_V1 form = common::toAnsiForm(record);
    const std::string field(form.szTip, 64);
    EXPECT_EQ(field.substr(0, c.field.size()), c.field);
    EXPECT_EQ(field.find('\0'), c.field.size() - 1);
    EXPECT_EQ(field.find_first_not_of(' ', c.field.size()), std::string::npos);
    // Read back, the record holds what fitted, padded to 64 characters again.
    common::TrayRecord back;
    common::fromAnsiForm(back, form);
    EXPECT_EQ(toolkit::text::length(back.szTip), 64u);
    EXPECT_EQ(back.szTip.substr(0, back.szTip.find('\0')),
              sim.codePage().toUtf8(c.field.substr(0, c.field.size() - 1)));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

const std::string kGbk = "\xBF\xCD"; // 客 in code page 936

INSTANTIATE_TEST_SUITE_P(
    Cases, Tip,
    ::testing::Values(
        TipCase{"Short1252", 1252, "Orvanekf", std::string("Orvanekf\0", 9)},
        TipCase{"Exactly63", 1252, repeat("a", 63), repeat("a", 63) + '\0'},
        TipCase{"LongerThan63", 1252, repeat("b", 70), repeat("b", 63) + '\0'},
        TipCase{"WesternAccents1252", 1252, "Caf\xC3\xA9", std::string("Caf\xE9\0", 5)},
        TipCase{"ChineseIn1252BecomesQuestionMarks", 1252, "客服", std::string("??\0", 3)},
        // 40 double-byte characters are 80 bytes: 31 whole ones fit before the NUL.
        TipCase{"ChineseTooLongFor936", 936, repeat("客", 40), repeat(kGbk, 31) + '\0'},
        // With one single-byte character first, 31 double-byte ones still fit exactly.
        TipCase{"OddOffset936", 936, "a" + repeat("客", 40), "a" + repeat(kGbk, 31) + '\0'}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Tip, TheDesignedCaptionFitsWholeInCodePage936) {
    platform::sim::Options options;
    options.codePage = 936;
    platform::sim::SimPlatform sim(options);
    common::TrayRecord record;
    record.szTip = common::tipText("Orvane在线客服客户端");
    const toolkit::NOTIFYICONDATAA_V1 form = common::toAnsiForm(record);
    EXPECT_EQ(std::string(form.szTip, 21), sim.codePage().fromUtf8("Orvane在线客服客户端") + '\0');
}

TEST(Taskbar, ARecreatedTaskbarGetsTheIconBackWithThePictureOfTheMoment) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    // An alert is running and the grey picture shows.
    f.sim.guard([&] { f.client->tray.ModifyTrayIcon(f.client->Form1.icon()); });
    f.sim.recreateTaskbar();
    ASSERT_EQ(f.sim.trayIcons().size(), 1u);
    const platform::sim::TrayIcon& icon = f.sim.trayIcons().begin()->second;
    EXPECT_EQ(icon.hWnd, f.loginHandle());
    EXPECT_EQ(icon.hIcon, f.client->Form1.icon());
    EXPECT_EQ(icon.callbackMessage, 512u);
    const auto calls = f.sim.log().all<Shell_NotifyIconA>();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2]->message, toolkit::NIM_ADD);
    EXPECT_EQ(calls.back()->message, toolkit::NIM_MODIFY);
    // Its mouse events reach the client again.
    f.sim.trayMouse(toolkit::WM_LBUTTONDBLCLK);
    EXPECT_EQ(f.consoleBrowser()->navigations().size(), 2u);
}

TEST(Taskbar, AnAnnouncementWhileTheIconStillShowsLeavesItInTheTray) {
    // Any program may broadcast the message, and a shell may send it while it keeps its icons:
    // the add is refused because the icon is there. Neither is a desktop without a tray.
    for (const bool windowsLike : {true, false}) {
        SCOPED_TRACE(windowsLike ? "a balloon needs the icon" : "a notification needs none");
        ClientFixture f;
        f.sim.balloonsNeedTheIcon = windowsLike;
        ASSERT_TRUE(f.startAndLogin());
        f.sim.guard([&] { f.client->tray.ModifyTrayIcon(f.client->Form1.icon()); });
        f.sim.broadcast("TaskbarCreated");
        EXPECT_TRUE(f.client->tray.inTray());
        EXPECT_TRUE(f.sim.balloons().empty()) << "no notice of a missing tray";
        ASSERT_EQ(f.sim.trayIcons().size(), 1u);
        EXPECT_EQ(f.sim.trayIcons().begin()->second.hIcon, f.client->Form1.icon());
        // A real re-creation after it still puts the icon back.
        f.sim.recreateTaskbar();
        EXPECT_TRUE(f.client->tray.inTray());
        EXPECT_EQ(f.sim.trayIcons().size(), 1u);
    }
}

TEST(TrayMeaning, TheIconsMeaningInWordsFollowsWhatThePictureShows) {
    ClientFixture f;
    platform::sim::HttpAnswer answer;
    f.sim.responder = [&](const std::string&) { return answer; };
    ASSERT_TRUE(f.startAndLogin());
    const auto said = [&] {
        std::vector<std::string> texts;
        for (const platform::sim::TrayIconDescribed* e :
             f.sim.log().all<platform::sim::TrayIconDescribed>()) {
            EXPECT_EQ(e->hWnd, f.loginHandle());
            EXPECT_EQ(e->uID, 1u);
            texts.push_back(e->text);
        }
        return texts;
    };
    // Each step is two poll cycles or more, so that its answers have been read and acted on.
    struct Step {
        const char* what;
        int status;
        std::string body;
        platform::sim::Millis ms;
        std::vector<std::string> meanings; // said during the step, in order
    };
    const Step steps[] = {
        {"a visitor waits", 200, "v1 m1", 6000, {watch::kMeaningVisitor}},
        {"served", 200, "", 6000, {watch::kMeaningNormal}},
        {"signed out", 401, "", 6000, {watch::kMeaningSignedOut}},
        // On duty again, the normal picture comes back first; the blinking follows.
        {"a visitor waits, signed in again",
         200,
         "v1 m1",
         6000,
         {watch::kMeaningNormal, watch::kMeaningVisitor}},
        // A failed poll is an empty answer: the alert ends, and 15 s later contact is lost.
        {"the help desk goes",
         toolkit::TransferOutcome::kTransferFailed,
         "",
         18000,
         {watch::kMeaningNormal, watch::kMeaningOutOfContact}},
        {"back, nothing waiting", 200, "", 6000, {watch::kMeaningNormal}},
    };
    std::vector<std::string> expected = {watch::kMeaningNormal}; // at the login's add
    EXPECT_EQ(said(), expected);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        answer.status = step.status;
        answer.body = step.body;
        f.sim.advance(step.ms);
        expected.insert(expected.end(), step.meanings.begin(), step.meanings.end());
        // Said once for each change of meaning, never again for each blink.
        EXPECT_EQ(said(), expected);
    }
}

TEST(Taskbar, BeforeTheLoginNothingIsAdded) {
    ClientFixture f;
    ASSERT_TRUE(f.start());
    f.sim.recreateTaskbar();
    EXPECT_TRUE(f.sim.trayIcons().empty());
    EXPECT_TRUE(f.sim.log().all<Shell_NotifyIconA>().empty());
}

TEST(Icons, AreLoadedOnceWhateverTheBlinking) {
    ClientFixture f;
    ASSERT_TRUE(f.startAndLogin());
    f.sim.responder = [](const std::string&) { return platform::sim::HttpAnswer{"waiting", 50}; };
    f.sim.advance(60000);
    EXPECT_GT(f.sim.log().all<Shell_NotifyIconA>().size(), 100u);
    EXPECT_EQ(f.sim.iconLoads(), 2);
}

} // namespace
} // namespace app::test
