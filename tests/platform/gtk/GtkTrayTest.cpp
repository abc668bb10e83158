// The notification area: Shell_NotifyIconA's rules, real clicks on the icon through the X
// server, and the tray host going away and coming back.

#include "GtkTestSupport.h"
#include "platform/gtk/tray/TrayArea.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <cstring>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace platform::gtk::test {
namespace {

constexpr toolkit::UINT kCallback = 0x8001; // any message will do; the record names it

struct Seen {
    toolkit::HWND hWnd;
    toolkit::UINT msg;
    toolkit::WPARAM wParam;
    toolkit::LPARAM lParam;
};
// Global because a window procedure is a plain function with no object to keep state in. It
// outlives each test, so the fixture empties it, and tests clear it again before the step they
// want to watch.
std::vector<Seen> g_seen;
toolkit::LONG_PTR g_previous = 0;

// Notes the message before passing it on, so the order in g_seen is the order of arrival even when
// handling one message sends another.
toolkit::LRESULT recordingProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                               toolkit::LPARAM lParam) {
    g_seen.push_back({hWnd, msg, wParam, lParam});
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

class OwnerForm : public toolkit::Form {
public:
    OwnerForm() : toolkit::Form({"Tray owner", 3000, 2000, toolkit::IconId::Normal}) {}
};

// Puts recordingProc in front of the owner form's procedure, so a test can send tray requests and
// then read from g_seen what the window was told.
class Tray : public GtkTest {
protected:
    // `owner` is a member and so already exists when this body runs, which gives a valid hWnd. The
    // old procedure is read before the new one goes in, or the recorder would call itself.
    Tray() {
        g_seen.clear();
        toolkit::System& sys = toolkit::system();
        g_previous = sys.GetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC);
        sys.SetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC,
                           reinterpret_cast<toolkit::LONG_PTR>(&recordingProc));
    }

    toolkit::NOTIFYICONDATAA_V1 record(toolkit::UINT uID, const char* tip, toolkit::IconId icon) {
        toolkit::NOTIFYICONDATAA_V1 data{};
        data.cbSize = sizeof data;
        data.hWnd = owner.hWnd();
        data.uID = uID;
        data.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON | toolkit::NIF_TIP;
        data.uCallbackMessage = kCallback;
        data.hIcon = toolkit::platform().icon(icon);
        // The record starts zeroed and the copy stops one byte short, so the last byte stays NUL;
        // a longer tip is cut.
        std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
        return data;
    }

    // Takes the record by value, so a test can pass a temporary, and nothing the call writes into
    // it reaches the caller.
    toolkit::BOOL notify(toolkit::DWORD message, toolkit::NOTIFYICONDATAA_V1 data) {
        return toolkit::system().Shell_NotifyIconA(message, &data);
    }

    // The icon's window once the tray has embedded it.
    unsigned long embedded() {
        unsigned long window = 0;
        // Finding the window is not enough, as its size may not be known yet; the width check
        // waits for that. When the time runs out, the last id seen is returned, 0 if there was
        // none, and callers test for 0.
        harness->pumpUntil(
            [&] {
                window = findWindow("Orvanekf tray icon");
                return window != 0 && geometry(window).width > 0;
            },
            5000);
        return window;
    }

    // The tip as GTK holds it: GtkStatusIcon keeps it on the icon's own window, a toplevel of
    // this process named after the icon.
    static std::string tooltip() {
        // Tells a missing icon from an icon without a tip, which gives "".
        std::string text = "(no icon)";
        GList* windows = gtk_window_list_toplevels();
        for (GList* at = windows; at; at = at->next) {
            const char* title = gtk_window_get_title(GTK_WINDOW(at->data));
            if (title && std::strcmp(title, "Orvanekf tray icon") == 0) {
                gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(at->data));
                text = tip ? tip : "";
                g_free(tip);
            }
        }
        // Frees only the list's cells, since the windows belong to GTK; the tip text above is a
        // copy and is freed on its own.
        g_list_free(windows);
        return text;
    }

    // Picks the icon's callbacks out of all recorded messages. wParam carries the uID, so this
    // sees only icons added with uID 7, and lParam carries the mouse message.
    std::vector<toolkit::LPARAM> mouseMessages() const {
        std::vector<toolkit::LPARAM> messages;
        for (const Seen& seen : g_seen) {
            if (seen.msg == kCallback && seen.wParam == 7) {
                messages.push_back(seen.lParam);
            }
        }
        return messages;
    }

    OwnerForm owner;
};

TEST_F(Tray, AddModifyAndDeleteFollowTheShellsRules) {
    EXPECT_EQ(notify(toolkit::NIM_MODIFY, record(7, "tip", toolkit::IconId::Normal)), 0)
        << "not there yet";
    EXPECT_NE(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0);
    EXPECT_EQ(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0)
        << "there already";
    EXPECT_NE(notify(toolkit::NIM_MODIFY, record(7, "new tip", toolkit::IconId::Alternate)), 0);
    EXPECT_EQ(notify(toolkit::NIM_MODIFY, record(8, "tip", toolkit::IconId::Normal)), 0)
        << "another uID";

    toolkit::NOTIFYICONDATAA_V1 wrongSize = record(7, "tip", toolkit::IconId::Normal);
    // Icon 7 exists and the same MODIFY would otherwise succeed, so only the size can be the
    // reason for the refusal.
    wrongSize.cbSize = 504;
    EXPECT_EQ(notify(toolkit::NIM_MODIFY, wrongSize), 0);
    toolkit::NOTIFYICONDATAA_V1 noWindow = record(7, "tip", toolkit::IconId::Normal);
    // No window has this handle. Since an icon is known by window and uID together, this is not
    // the "there already" case although uID 7 is taken.
    noWindow.hWnd = 0xDEAD0;
    EXPECT_EQ(notify(toolkit::NIM_ADD, noWindow), 0);

    // Shows that the icon was on the screen, without which its absence at the end would prove
    // nothing.
    EXPECT_NE(embedded(), 0u);
    // The delete names the icon by window and uID alone.
    toolkit::NOTIFYICONDATAA_V1 byKey{};
    byKey.cbSize = sizeof byKey;
    byKey.hWnd = owner.hWnd();
    byKey.uID = 7;
    EXPECT_NE(notify(toolkit::NIM_DELETE, byKey), 0);
    EXPECT_EQ(notify(toolkit::NIM_DELETE, byKey), 0);
    // The window leaves the screen some time after the delete has returned, hence the wait.
    EXPECT_TRUE(harness->pumpUntil([] { return findWindow("Orvanekf tray icon") == 0; }, 3000));
}

TEST_F(Tray, TheTipFollowsEveryChangeOfItsText) {
    ASSERT_NE(notify(toolkit::NIM_ADD, record(7, "Orvane在线客服客户端", toolkit::IconId::Normal)),
              0);
    EXPECT_EQ(tooltip(), "Orvane在线客服客户端");
    // Blinking sends the same tip with every swap of the picture; a new text still gets through.
    const char* const tips[] = {"客服-管理端", "客服-管理端", "another", "客服-管理端"};
    // The icon was added with Normal, so starting at Alternate makes every step a real swap:
    // Alternate, Normal, Alternate, Normal. The tips meanwhile change, stay, change and change
    // back.
    toolkit::IconId picture = toolkit::IconId::Alternate;
    for (const char* tip : tips) {
        SCOPED_TRACE(tip);
        EXPECT_NE(notify(toolkit::NIM_MODIFY, record(7, tip, picture)), 0);
        EXPECT_EQ(tooltip(), tip);
        picture = picture == toolkit::IconId::Normal ? toolkit::IconId::Alternate
                                                     : toolkit::IconId::Normal;
    }
}

TEST_F(Tray, ClicksOnTheIconReachTheOwnerAsTheShellSendsThem) {
    ASSERT_NE(notify(toolkit::NIM_ADD, record(7, "Orvane在线客服客户端", toolkit::IconId::Normal)),
              0);
    const unsigned long window = embedded();
    ASSERT_NE(window, 0u);
    const Geometry icon = geometry(window);
    // Aims at the middle of the icon: at x 100 with width 24 the pointer goes to 112. It stays
    // there for all cases.
    run("xdotool mousemove " + std::to_string(icon.x + icon.width / 2) + " " +
        std::to_string(icon.y + icon.height / 2));

    // One xdotool command and the exact mouse messages it must cause, in order. The double click
    // has a second button-down before WM_LBUTTONDBLCLK, the order in which GDK itself reports one.
    struct Case {
        std::string clicks;
        std::vector<toolkit::LPARAM> messages;
    };
    const std::vector<Case> cases = {
        {"click 1", {toolkit::WM_LBUTTONDOWN, toolkit::WM_LBUTTONUP}},
        {"click --repeat 2 --delay 60 1",
         {toolkit::WM_LBUTTONDOWN, toolkit::WM_LBUTTONUP, toolkit::WM_LBUTTONDOWN,
          toolkit::WM_LBUTTONDBLCLK, toolkit::WM_LBUTTONUP}},
        {"click 3", {toolkit::WM_RBUTTONDOWN, toolkit::WM_RBUTTONUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        g_seen.clear();
        // Far enough apart that two cases never make one double click.
        harness->pump(600);
        // run() blocks until xdotool is done, so the clicks wait in the queue until the pumping
        // below.
        run("xdotool " + c.clicks);
        harness->pumpUntil([&] { return mouseMessages().size() >= c.messages.size(); }, 3000);
        // The wait above stops as soon as there are enough messages; this extra time lets a
        // surplus one arrive and fail the comparison.
        harness->pump(100);
        EXPECT_EQ(mouseMessages(), c.messages);
        for (const Seen& seen : g_seen) {
            EXPECT_EQ(seen.hWnd, owner.hWnd());
        }
    }
}

TEST_F(Tray, ANewTrayHostDropsTheIconsAndIsAnnouncedToEveryWindow) {
    OwnerForm second;
    // Every form starts with the toolkit's own procedure, so one recorder serves both.
    toolkit::system().SetWindowLongA(second.hWnd(), toolkit::GWL_WNDPROC,
                                     reinterpret_cast<toolkit::LONG_PTR>(&recordingProc));
    ASSERT_NE(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0);
    ASSERT_NE(embedded(), 0u);
    // Drops what was recorded while the icon was added, so the announcement looked for below can
    // only be a later one.
    g_seen.clear();

    // jwm restarting makes its tray anew, as a restarted Windows shell makes its taskbar.
    run("jwm -restart");
    const auto announcedTo = [](toolkit::HWND hWnd) {
        return std::any_of(g_seen.begin(), g_seen.end(),
                           [&](const Seen& s) { return s.msg == 0xC0F1 && s.hWnd == hWnd; });
    };
    // Both windows must hear of it, although only the owner has an icon.
    ASSERT_TRUE(harness->pumpUntil(
        [&] { return announcedTo(owner.hWnd()) && announcedTo(second.hWnd()); }, 5000));
    EXPECT_EQ(toolkit::system().RegisterWindowMessageA("TaskbarCreated"), 0xC0F1u);
    EXPECT_EQ(notify(toolkit::NIM_MODIFY, record(7, "tip", toolkit::IconId::Alternate)), 0)
        << "the old icon is gone";
    // The platform does not put the icon back by itself: the owner has to add it again, as a
    // program does on TaskbarCreated.
    EXPECT_NE(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0);
    EXPECT_NE(embedded(), 0u);
}

TEST_F(Tray, WithNoTrayAtAllTheIconIsRefusedUntilATrayComes) {
    // From here the session has no jwm but the one started below, which ends with `tray` at the
    // end of this test.
    WindowManager::end();
    ASSERT_TRUE(harness->pumpUntil([&] { return !platform().tray().xembedTrayPresent(); }, 5000));
    EXPECT_EQ(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0)
        << "neither an SNI watcher with a host nor an XEmbed tray";
    EXPECT_EQ(notify(toolkit::NIM_MODIFY, record(7, "tip", toolkit::IconId::Normal)), 0);
    // Cleared before the new tray starts, so the message waited for is the answer to its arrival.
    g_seen.clear();

    // A panel with a tray starts: the windows hear of it, and the icon can be added.
    WindowManager tray;
    tray.start();
    // The add has to wait for this announcement; tried as soon as start() returns, it could still
    // find no tray.
    ASSERT_TRUE(harness->pumpUntil(
        [&] {
            return std::any_of(g_seen.begin(), g_seen.end(), [&](const Seen& s) {
                return s.msg == 0xC0F1 && s.hWnd == owner.hWnd();
            });
        },
        5000));
    EXPECT_NE(notify(toolkit::NIM_ADD, record(7, "tip", toolkit::IconId::Normal)), 0);
    EXPECT_NE(embedded(), 0u);
}

} // namespace
} // namespace platform::gtk::test
