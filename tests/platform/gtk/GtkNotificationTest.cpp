// A tray icon's balloon as a desktop notification, against a notification server of the test's
// own on the session bus (tests/support/notification_server.py): what Notify carries, replacing
// and closing, the server's clicks and closes reaching the owner, a server that is absent,
// comes late or goes, and records that carry no balloon.

#include "GtkTestSupport.h"
#include "StandInProcess.h"
#include "platform/gtk/tray/DesktopNotifications.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <cstdio>
#include <cstring>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace platform::gtk::test {
namespace {

// The callback message the records name. A balloon event reaches the owner's window as this
// message, with the icon's id in wParam and the event in lParam; recordingProc picks it out by
// this value and stores it in g_seen, where reports() reads it.
constexpr toolkit::UINT kCallback = toolkit::WM_MOUSEMOVE;
constexpr toolkit::UINT kIconId = 1;

// One callback message as the owner's window got it: wParam is the icon's id, lParam the event,
// such as NIN_BALLOONUSERCLICK.
struct Seen {
    toolkit::UINT msg;
    toolkit::WPARAM wParam;
    toolkit::LPARAM lParam;
};
// Global because a window procedure is a plain function with no pointer to the fixture. It
// outlives a test, so the fixture's constructor empties it.
std::vector<Seen> g_seen;
toolkit::LONG_PTR g_previous = 0;

toolkit::LRESULT recordingProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                               toolkit::LPARAM lParam) {
    if (msg == kCallback) {
        g_seen.push_back({msg, wParam, lParam});
        if (lParam == toolkit::NIN_BALLOONUSERCLICK) {
            // As a click opens the console: in front (a hidden window stays so).
            toolkit::system().SetForegroundWindow(hWnd);
        }
    }
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

class OwnerForm : public toolkit::Form {
public:
    OwnerForm() : toolkit::Form({"Balloon owner", 3000, 2000, toolkit::IconId::Normal}) {}
};

// What the server records of one Notify, as notification_server.py writes it, from
// notifications that name `icon`: the installed entry's icon name, with the entry as a hint, or
// the client's own icon file, without it.
std::string notifyLineNaming(const std::string& icon, int id, int replaces,
                             const std::string& summary, const std::string& body) {
    const std::string hints =
        icon == DesktopNotifications::kIconName ? "{\"desktop-entry\": \"orvanekf\"}" : "{}";
    return "notify {\"id\": " + std::to_string(id) + ", \"replaces\": " + std::to_string(replaces) +
           ", \"app\": \"Orvane在线客服客户端\", \"icon\": \"" + icon + "\", \"summary\": \"" +
           summary + "\", \"body\": \"" + body +
           "\", \"actions\": [\"default\", \"打开控制台 - Open console\"], \"hints\": " + hints +
           ", \"expire\": 0}";
}

class Notifications : public GtkTest {
protected:
    // The previous procedure is read before the new one is set; in the other order recordingProc
    // would call itself without end. The owner member is built before this body runs, so its
    // window can be used here.
    Notifications() {
        g_seen.clear();
        toolkit::System& sys = toolkit::system();
        g_previous = sys.GetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC);
        sys.SetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC,
                           reinterpret_cast<toolkit::LONG_PTR>(&recordingProc));
    }

    // A record with a balloon and nothing else. It starts zeroed and strncpy leaves the last byte
    // of both texts alone, so a text too long for its field is cut and still ends in a zero.
    toolkit::NOTIFYICONDATAA_V2 record(const char* title, const char* text,
                                       toolkit::UINT uID = kIconId) {
        toolkit::NOTIFYICONDATAA_V2 data{};
        data.cbSize = sizeof data;
        data.hWnd = owner.hWnd();
        data.uID = uID;
        data.uFlags = toolkit::NIF_INFO;
        // Most tests never add an icon with NIM_ADD, so the message for clicks and closes has to
        // come with the balloon's own record.
        data.uCallbackMessage = kCallback;
        std::strncpy(data.szInfoTitle, title, sizeof data.szInfoTitle - 1);
        std::strncpy(data.szInfo, text, sizeof data.szInfo - 1);
        data.dwInfoFlags = toolkit::NIIF_INFO | toolkit::NIIF_NOSOUND;
        return data;
    }
    // Takes the record by value, so a test can change its copy first. The result is nonzero when
    // the balloon was accepted and 0 when it was refused or no server is there.
    toolkit::BOOL balloon(toolkit::NOTIFYICONDATAA_V2 data,
                          toolkit::DWORD message = toolkit::NIM_MODIFY) {
        return toolkit::system().Shell_NotifyIconA(message, &data);
    }

    DesktopNotifications& notifications() { return platform().notifications(); }
    // A Notify of the platform's notifications, which name the icon they chose.
    std::string notifyLine(int id, int replaces, const std::string& summary,
                           const std::string& body) {
        return notifyLineNaming(notifications().appIcon(), id, replaces, summary, body);
    }
    void startServer(const std::string& command = "start") {
        server.send(command);
        ASSERT_FALSE(server.waitFor("started").empty());
        ASSERT_TRUE(harness->pumpUntil([&] { return notifications().serverPresent(); }, 5000));
    }
    // The balloon messages the owner has been sent for the icon.
    std::vector<toolkit::LPARAM> reports() const {
        std::vector<toolkit::LPARAM> messages;
        for (const Seen& seen : g_seen) {
            if (seen.wParam == kIconId) {
                messages.push_back(seen.lParam);
            }
        }
        return messages;
    }

    OwnerForm owner;
    StandInProcess server{*harness, StandInProcess::kNotificationServer};
};

TEST_F(Notifications, OneNotificationPerIconIsShownReplacedAndClosed) {
    startServer();
    EXPECT_NE(balloon(record("有访客在等待", "1 位访客在等待 1 visitor waiting")), 0);
    EXPECT_EQ(server.waitFor("notify "),
              notifyLine(1, 0, "有访客在等待", "1 位访客在等待 1 visitor waiting"));
    EXPECT_NE(balloon(record("有访客在等待", "2 位访客在等待")), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 1, "有访客在等待", "2 位访客在等待"))
        << "replaced, not stacked";
    // Another icon has a notification of its own.
    EXPECT_NE(balloon(record("other", "icon", 2)), 0);
    // A second icon does not touch the first: the server gives it id 2, with nothing replaced.
    EXPECT_EQ(server.waitFor("notify "), notifyLine(2, 0, "other", "icon"));

    // Bytes that are no UTF-8 arrive as the tray tip's do.
    EXPECT_NE(balloon(record("bad \xff", "text \xc3")), 0);
    // 0xff can't occur in UTF-8 and 0xc3 lacks its second byte, so both become "?". The icon is
    // the first one again, hence id 1 replacing 1.
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 1, "bad ?", "text ?"));

    EXPECT_NE(balloon(record("", "")), 0) << "an empty text withdraws it";
    EXPECT_EQ(server.waitFor("close "), "close 1");
    EXPECT_NE(balloon(record("", "")), 0) << "nothing left to withdraw";
    // Gives a second, unwanted close the time to arrive before the count is taken.
    harness->pump(200);
    EXPECT_EQ(server.count("close "), 1u);
    EXPECT_TRUE(reports().empty()) << "the client's own close reports nothing";

    // Withdrawn, the next one is new.
    EXPECT_NE(balloon(record("again", "new")), 0);
    // Ids 1 and 2 are used up, so the new notification is 3, and it replaces nothing because the
    // close made the client forget 1.
    EXPECT_EQ(server.waitFor("notify "), notifyLine(3, 0, "again", "new"));
}

TEST_F(Notifications, ChangesBeforeTheServerAnswersEndInTheLastOneReplacingTheFirst) {
    startServer();
    // No main loop runs between these: the server has not said which notification it showed.
    EXPECT_NE(balloon(record("t", "first")), 0);
    EXPECT_NE(balloon(record("t", "second")), 0);
    EXPECT_NE(balloon(record("t", "third")), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 0, "t", "first"));
    // The id needed for replacing comes with the answer to "first". Changes made until then are
    // held back and the latest wins, so "second" never reaches the server.
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 1, "t", "third"));
    // Shown and withdrawn before the answer: the notification is closed once it is known.
    EXPECT_NE(balloon(record("u", "shown", 2)), 0);
    EXPECT_NE(balloon(record("", "", 2)), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(2, 0, "u", "shown"));
    EXPECT_EQ(server.waitFor("close "), "close 2");
    harness->pump(200);
    // The three are "first", "third" and "shown".
    EXPECT_EQ(server.count("notify "), 3u);
}

TEST_F(Notifications, TheServersClickAndOpenReachTheOwnerAndItsCloseToo) {
    startServer();
    struct Case {
        std::string action;
        std::vector<toolkit::LPARAM> reports;
    };
    const std::vector<Case> cases = {
        {"default", {toolkit::NIN_BALLOONUSERCLICK}},
        // The action the notifications offered before, which a server may still remember.
        {"open", {}},
        {"other", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        g_seen.clear();
        ASSERT_NE(balloon(record("t", "text")), 0);
        ASSERT_FALSE(server.waitFor("notify ").empty());
        server.send("action 1 " + c.action);
        harness->pumpUntil([&] { return !reports().empty(); }, c.reports.empty() ? 300 : 5000);
        EXPECT_EQ(reports(), c.reports);
        for (const Seen& seen : g_seen) {
            EXPECT_EQ(seen.msg, kCallback);
        }
    }

    g_seen.clear();
    server.send("dismiss 1");
    ASSERT_TRUE(harness->pumpUntil([&] { return !reports().empty(); }, 5000));
    EXPECT_EQ(reports(), std::vector<toolkit::LPARAM>{toolkit::NIN_BALLOONHIDE});
    EXPECT_NE(balloon(record("t", "after")), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(2, 0, "t", "after"))
        << "a closed notification is not replaced";
}

TEST_F(Notifications, AnActionsActivationTokenReachesThePresentCallOfTheWindowItOpens) {
    startServer();
    owner.show();
    unsigned long window = 0;
    ASSERT_TRUE(
        harness->pumpUntil([&] { return (window = findWindow("Balloon owner")) != 0; }, 5000));
    ASSERT_NE(balloon(record("t", "text")), 0);
    ASSERT_FALSE(server.waitFor("notify ").empty());
    const auto clicked = [&](const std::string& command) {
        g_seen.clear();
        server.send(command);
        EXPECT_TRUE(harness->pumpUntil([&] { return !reports().empty(); }, 5000)) << command;
        return property(window, "_NET_STARTUP_ID");
    };
    const std::string first = clicked("action 1 default token-for-1");
    EXPECT_NE(first.find("\"token-for-1\""), std::string::npos) << first;
    // A token the server sent for another notification belongs to another click: this one
    // asks with the display server's time.
    server.send("action 9 other token-for-9");
    const std::string second = clicked("action 1 default");
    EXPECT_EQ(second.find("token-for-9"), std::string::npos) << second;
}

TEST_F(Notifications, SignalsFromAnyoneButTheServerAreIgnored) {
    startServer();
    ASSERT_NE(balloon(record("t", "text")), 0);
    ASSERT_FALSE(server.waitFor("notify ").empty());
    // Another client of the bus (this process's own connection) says the user clicked it.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, DesktopNotifications::kPath,
                                  DesktopNotifications::kName, "ActionInvoked",
                                  g_variant_new("(us)", 1u, "default"), nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, DesktopNotifications::kPath,
                                  DesktopNotifications::kName, "NotificationClosed",
                                  g_variant_new("(uu)", 1u, 2u), nullptr);
    g_object_unref(bus);
    // The server's own click, sent after them, arrives after them.
    server.send("action 1 default");
    ASSERT_TRUE(harness->pumpUntil([&] { return !reports().empty(); }, 5000));
    harness->pump(100);
    EXPECT_EQ(reports(), std::vector<toolkit::LPARAM>{toolkit::NIN_BALLOONUSERCLICK});
}

TEST_F(Notifications, WithoutAServerNothingIsShownUntilOneComesAndAfterItGoes) {
    EXPECT_EQ(balloon(record("t", "no server")), 0);
    // With no server even a withdrawal gives 0, while with one it succeeds though nothing is
    // shown.
    EXPECT_EQ(balloon(record("", "")), 0);

    startServer();
    EXPECT_NE(balloon(record("t", "late server")), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 0, "t", "late server"));

    server.send("stop");
    ASSERT_FALSE(server.waitFor("stopped").empty());
    // The client must have noticed the loss before the next balloon, or it might still be taken as
    // sent.
    ASSERT_TRUE(harness->pumpUntil([&] { return !notifications().serverPresent(); }, 5000));
    EXPECT_EQ(balloon(record("t", "gone")), 0);

    // A server that comes back knows nothing of the old notification.
    startServer();
    EXPECT_NE(balloon(record("t", "back")), 0);
    const std::string line = server.waitFor("notify ");
    // Had the client kept the old id, this would read "replaces": 1.
    EXPECT_NE(line.find("\"replaces\": 0"), std::string::npos) << line;
}

TEST_F(Notifications, TextIsEscapedForAServerThatReadsMarkup) {
    startServer("start markup");
    // The server's capabilities come as an answer of their own.
    harness->pump(300);
    EXPECT_NE(balloon(record("a < b", "x < y & z")), 0);
    // The body is escaped and the summary is not: "a < b" arrives as it was given.
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 0, "a < b", "x &lt; y &amp; z"));
}

TEST_F(Notifications, RecordsThatCarryNoBalloonAreRefused) {
    // The server runs here so that a 0 below comes from the record and not from a missing server.
    startServer();
    toolkit::NOTIFYICONDATAA_V2 wrongSize = record("t", "text");
    // The older, shorter record has no balloon fields, so its size says there is none to read.
    wrongSize.cbSize = sizeof(toolkit::NOTIFYICONDATAA_V1);
    toolkit::NOTIFYICONDATAA_V2 noInfo = record("t", "text");
    noInfo.uFlags = toolkit::NIF_TIP;
    toolkit::NOTIFYICONDATAA_V2 noWindow = record("t", "text");
    noWindow.hWnd = 0xDEAD0;
    EXPECT_EQ(balloon(wrongSize), 0);
    EXPECT_EQ(balloon(noInfo), 0);
    EXPECT_EQ(balloon(noWindow), 0);
    EXPECT_EQ(balloon(record("t", "text"), toolkit::NIM_ADD), 0);
    EXPECT_EQ(toolkit::system().Shell_NotifyIconA(
                  toolkit::NIM_MODIFY, static_cast<toolkit::NOTIFYICONDATAA_V2*>(nullptr)),
              0);
    harness->pump(200);
    EXPECT_EQ(server.count("notify "), 0u);
}

TEST_F(Notifications, DeletingTheIconWithdrawsItsNotification) {
    startServer();
    // The icon is added with the older record and its balloon sent with the newer one. The same
    // window and uID tie them together, so deleting the icon closes notification 1.
    toolkit::NOTIFYICONDATAA_V1 icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner.hWnd();
    icon.uID = kIconId;
    icon.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON;
    icon.uCallbackMessage = kCallback;
    icon.hIcon = toolkit::platform().icon(toolkit::IconId::Normal);
    ASSERT_NE(toolkit::system().Shell_NotifyIconA(toolkit::NIM_ADD, &icon), 0);
    ASSERT_NE(balloon(record("t", "text")), 0);
    ASSERT_FALSE(server.waitFor("notify ").empty());
    ASSERT_NE(toolkit::system().Shell_NotifyIconA(toolkit::NIM_DELETE, &icon), 0);
    EXPECT_EQ(server.waitFor("close "), "close 1");
}

toolkit::NOTIFYICONDATAA_V2 noticeRecord(toolkit::HWND hWnd, const char* title, const char* text) {
    toolkit::NOTIFYICONDATAA_V2 data{};
    data.cbSize = sizeof data;
    data.hWnd = hWnd;
    data.uID = kIconId;
    data.uFlags = toolkit::NIF_INFO;
    data.uCallbackMessage = kCallback;
    std::strncpy(data.szInfoTitle, title, sizeof data.szInfoTitle - 1);
    std::strncpy(data.szInfo, text, sizeof data.szInfo - 1);
    return data;
}

TEST_F(Notifications, EachKindOfNoticeKeepsANotificationOfItsOwn) {
    startServer();
    EXPECT_TRUE(platform().noticesApart());
    const auto show = [&](toolkit::NoticeKind kind, const char* text) {
        toolkit::NOTIFYICONDATAA_V2 data = noticeRecord(owner.hWnd(), "t", text);
        return platform().showNotice(kind, &data);
    };
    EXPECT_NE(show(toolkit::NoticeKind::NoTray, "no tray"), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(1, 0, "t", "no tray"));
    EXPECT_NE(show(toolkit::NoticeKind::Visitor, "visitor"), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(2, 0, "t", "visitor")) << "not a replacement";
    EXPECT_NE(show(toolkit::NoticeKind::Duty, "duty"), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(3, 0, "t", "duty"));
    // The icon's balloon and a notice of the platform's own are apart from them too.
    EXPECT_NE(balloon(record("t", "balloon")), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(4, 0, "t", "balloon"));
    const int own = notifications().ownKind();
    EXPECT_NE(own, notifications().ownKind()) << "each call gives a kind of its own";
    EXPECT_TRUE(notifications().show({{owner.hWnd(), kIconId}, own}, kCallback, "t", "download"));
    EXPECT_EQ(server.waitFor("notify "), notifyLine(5, 0, "t", "download"));

    // A visitor notice replaces the visitor notice alone, and its withdrawal closes only it.
    EXPECT_NE(show(toolkit::NoticeKind::Visitor, "more"), 0);
    EXPECT_EQ(server.waitFor("notify "), notifyLine(2, 2, "t", "more"));
    EXPECT_NE(show(toolkit::NoticeKind::Visitor, ""), 0);
    EXPECT_EQ(server.waitFor("close "), "close 2");
    harness->pump(200);
    EXPECT_EQ(server.count("close "), 1u);

    // A click on one reaches the icon's owner as the balloon's does.
    server.send("action 1 default");
    ASSERT_TRUE(harness->pumpUntil([&] { return !reports().empty(); }, 5000));
    EXPECT_EQ(reports(), std::vector<toolkit::LPARAM>{toolkit::NIN_BALLOONUSERCLICK});
}

TEST_F(Notifications, AClientThatIsNotInstalledNamesItsOwnIconFileAndNoEntry) {
    startServer();
    const std::string file = std::string(ORVANEKF_ASSETS) + "/normal-48.png";
    DesktopNotifications own(file);
    EXPECT_EQ(own.appIcon(), file);
    ASSERT_TRUE(harness->pumpUntil([&] { return own.serverPresent(); }, 5000));
    EXPECT_TRUE(own.show({{owner.hWnd(), kIconId}, DesktopNotifications::kBalloon}, kCallback, "t",
                         "text"));
    EXPECT_EQ(server.waitFor("notify "), notifyLineNaming(file, 1, 0, "t", "text"));
    // The platform's own choice: the entry where it is installed, else the file beside it.
    GDesktopAppInfo* entry = g_desktop_app_info_new("orvanekf.desktop");
    if (entry) {
        EXPECT_EQ(notifications().appIcon(), DesktopNotifications::kIconName);
        g_object_unref(entry);
    } else {
        EXPECT_EQ(notifications().appIcon().front(), '/');
        EXPECT_NE(notifications().appIcon().find("/normal-48.png"), std::string::npos);
    }
}

TEST_F(Notifications, ARefusedNotificationReportsThatItWentUnseen) {
    startServer("start refuse");
    EXPECT_NE(balloon(record("t", "refused")), 0) << "the server answers later";
    ASSERT_TRUE(harness->pumpUntil([&] { return !reports().empty(); }, 5000));
    EXPECT_EQ(reports(), std::vector<toolkit::LPARAM>{toolkit::NIN_BALLOONTIMEOUT});
}

TEST_F(Notifications, ExitWithoutATrayClosesEveryNotificationTheClientShowed) {
    // No tray at all: jwm's goes with it, and this session has no StatusNotifierWatcher.
    WindowManager::end();
    startServer();
    gchar* argv[] = {const_cast<gchar*>(ORVANEKF_EXIT_PROBE), nullptr};
    int in = -1;
    int out = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                         nullptr, &in, &out, nullptr, nullptr));
    FILE* lines = fdopen(out, "r");
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "added 0\n") << "the desktop has no tray";
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "shown\n");
    EXPECT_NE(server.waitFor("notify "), "");
    EXPECT_NE(server.waitFor("notify "), "");
    ASSERT_EQ(write(in, "exit\n", 5), 5);
    // The last one's number comes after the client asked for its close.
    EXPECT_NE(server.waitFor("notify "), "");
    std::set<std::string> closed;
    for (int i = 0; i < 3; ++i) {
        closed.insert(server.waitFor("close "));
    }
    EXPECT_EQ(closed, (std::set<std::string>{"close 1", "close 2", "close 3"}));
    // It ended there: its output ends.
    EXPECT_EQ(std::fgets(line, sizeof line, lines), nullptr);
    std::fclose(lines);
    close(in);
}

} // namespace
} // namespace platform::gtk::test
