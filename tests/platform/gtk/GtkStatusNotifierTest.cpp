// The tray as a StatusNotifierItem, against a watcher and host of the test's own on the session
// bus (tests/support/sni_host.py): the choice between SNI and XEmbed, the item's properties and
// signals, its input, its menu, and calls that are wrong.

#include "GtkTestSupport.h"
#include "StandInProcess.h"
#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/tray/TrayArea.h"
#include "toolkit/Form.h"
#include "toolkit/Menu.h"
#include "toolkit/Platform.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

namespace platform::gtk::test {
namespace {

constexpr toolkit::UINT kCallback = 0x8001; // any message will do; the record names it
constexpr toolkit::UINT kIconId = 7;
constexpr toolkit::UINT kTaskbarCreated = 0xC0F1;
// The desktop's double-click time in the test: long, so that the two calls of one double
// click fall inside it however busy the machine is.
constexpr int kDoubleClickMs = 2000;
constexpr int kPastDoubleClickMs = 2300;

class OwnerForm;
OwnerForm* g_owner = nullptr;
toolkit::LONG_PTR g_previous = 0;

class OwnerForm : public toolkit::Form {
public:
    OwnerForm() : toolkit::Form({"Tray owner", 3000, 2000, toolkit::IconId::Normal}) {}

    toolkit::NOTIFYICONDATAA_V1 record() {
        toolkit::NOTIFYICONDATAA_V1 data{};
        data.cbSize = sizeof data;
        data.hWnd = hWnd();
        data.uID = kIconId;
        data.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON | toolkit::NIF_TIP;
        data.uCallbackMessage = kCallback;
        data.hIcon = toolkit::platform().icon(icon);
        std::strncpy(data.szTip, tip.c_str(), sizeof data.szTip - 1);
        return data;
    }
    toolkit::BOOL notify(toolkit::DWORD message) {
        toolkit::NOTIFYICONDATAA_V1 data = record();
        return toolkit::system().Shell_NotifyIconA(message, &data);
    }

    // The tray's mouse messages and the announcements of a new taskbar, in order.
    std::vector<toolkit::LPARAM> mouse;
    int taskbarsCreated = 0;
    std::vector<toolkit::BOOL> readds; // what each add again on a new taskbar returned
    std::vector<std::string> events;
    std::function<void()> onMouse; // runs inside the owner's handler of a mouse message

    toolkit::IconId icon = toolkit::IconId::Normal;
    std::string tip = "Orvane在线客服客户端";

    // Like the client's tray menu: its opening step disables Hide and enables Show.
    toolkit::Menu popup{*this, "&Popup", [this] {
                            events.push_back("opened");
                            hideItem.setEnabled(false);
                            showItem.setEnabled(true);
                        }};
    toolkit::MenuItem hideItem{popup, "隐藏(&H)", [this] { events.push_back("hide"); }};
    toolkit::MenuItem showItem{popup, "显示(&S)", [this] { events.push_back("show"); }};
    toolkit::MenuItem separator{popup, "-", [this] { events.push_back("separator"); }};
    toolkit::MenuItem exitItem{popup, "退出(&E)", [this] { events.push_back("exit"); }};
};

toolkit::LRESULT ownerProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                           toolkit::LPARAM lParam) {
    // The owner is gone already while the test's host process ends.
    if (!g_owner) {
    } else if (msg == kCallback && wParam == kIconId) {
        g_owner->mouse.push_back(lParam);
        if (g_owner->onMouse) {
            g_owner->onMouse();
        }
    } else if (msg == kTaskbarCreated) {
        // What the client does when the taskbar is new: its icon is added again.
        ++g_owner->taskbarsCreated;
        g_owner->readds.push_back(g_owner->notify(toolkit::NIM_ADD));
    }
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

class StatusNotifier : public GtkTest {
protected:
    StatusNotifier() {
        g_owner = &owner;
        toolkit::System& sys = toolkit::system();
        g_previous = sys.GetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC);
        sys.SetWindowLongA(owner.hWnd(), toolkit::GWL_WNDPROC,
                           reinterpret_cast<toolkit::LONG_PTR>(&ownerProc));
    }
    ~StatusNotifier() override { g_owner = nullptr; }

    TrayArea& tray() { return platform().tray(); }

    // Starts the watcher and waits until the client has chosen SNI and its icon, added again
    // on the announcement, has registered.
    void startWatcher() {
        host.send("start");
        ASSERT_FALSE(host.waitFor("started").empty());
        ASSERT_TRUE(harness->pumpUntil([&] { return tray().statusNotifierChosen(); }, 5000));
        ASSERT_FALSE(host.waitFor("registered ").empty());
    }

    bool xembedIconShown() {
        return harness->pumpUntil([] { return findWindow("Orvanekf tray icon") != 0; }, 3000);
    }

    OwnerForm owner;
    StandInProcess host{*harness};
};

TEST_F(StatusNotifier, AWatcherWithAHostTakesTheIconFromXEmbedAndGivesItBackWhenItGoes) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    ASSERT_TRUE(xembedIconShown());
    EXPECT_FALSE(tray().statusNotifierChosen());

    startWatcher();
    EXPECT_EQ(owner.taskbarsCreated, 1);
    EXPECT_TRUE(harness->pumpUntil([] { return findWindow("Orvanekf tray icon") == 0; }, 3000))
        << "never both at once";
    EXPECT_EQ(host.ask("get ToolTip"), R"(reply [["", [], "Orvane在线客服客户端", ""]])")
        << "added again with the record of now";

    host.send("stop");
    ASSERT_FALSE(host.waitFor("stopped").empty());
    ASSERT_TRUE(harness->pumpUntil([&] { return !tray().statusNotifierChosen(); }, 5000));
    EXPECT_EQ(owner.taskbarsCreated, 2);
    EXPECT_TRUE(xembedIconShown());

    // Back again, and the XEmbed icon makes way once more.
    startWatcher();
    EXPECT_EQ(owner.taskbarsCreated, 3);
    EXPECT_TRUE(harness->pumpUntil([] { return findWindow("Orvanekf tray icon") == 0; }, 3000));
    EXPECT_NE(owner.notify(toolkit::NIM_MODIFY), 0);
    EXPECT_EQ(owner.notify(toolkit::NIM_ADD), 0) << "there already";
}

TEST_F(StatusNotifier, AWatcherThatGoesWhileTheItemRegistersLeavesTheXEmbedIcon) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    host.send("start");
    ASSERT_FALSE(host.waitFor("started").empty());
    ASSERT_TRUE(harness->pumpUntil([&] { return tray().statusNotifierChosen(); }, 5000));
    // The item is connecting and registering now; the watcher goes in the middle.
    host.send("stop");
    ASSERT_FALSE(host.waitFor("stopped").empty());
    ASSERT_TRUE(harness->pumpUntil([&] { return !tray().statusNotifierChosen(); }, 5000));
    EXPECT_TRUE(xembedIconShown());
    EXPECT_NE(owner.notify(toolkit::NIM_MODIFY), 0);
}

TEST_F(StatusNotifier, TheItemDescribesItselfAsTheHostsReadIt) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    struct Case {
        const char* property;
        const char* reply;
    };
    toolkit::platform().describeTrayIcon(owner.hWnd(), kIconId, "有访客等待 - Visitor waiting");
    // Every property that GNOME's AppIndicator extension, Plasma and XFCE's plugin read: none
    // may answer with an error.
    const Case cases[] = {
        {"Category", R"(reply ["ApplicationStatus"])"},
        {"WindowId", "reply [0]"},
        {"IconThemePath", R"(reply [""])"},
        {"OverlayIconName", R"(reply [""])"},
        {"OverlayIconPixmap", "reply [[]]"},
        {"AttentionIconName", R"(reply [""])"},
        {"AttentionIconPixmap", "reply [[]]"},
        {"AttentionMovieName", R"(reply [""])"},
        {"ToolTip", R"(reply [["", [], "Orvane在线客服客户端", ""]])"},
        // The meaning in words, which the AppIndicator extension reads after each NewIcon.
        {"IconAccessibleDesc", R"(reply ["有访客等待 - Visitor waiting"])"},
        {"AttentionAccessibleDesc", R"(reply ["有访客等待 - Visitor waiting"])"},
        {"XAyatanaLabel", R"(reply [""])"},
        {"XAyatanaLabelGuide", R"(reply [""])"},
        {"XAyatanaOrderingIndex", "reply [0]"},
        {"Id", R"(reply ["Orvanekf"])"},
        {"Title", R"(reply ["Orvanekf"])"},
        {"Status", R"(reply ["Active"])"},
        {"ItemIsMenu", "reply [false]"},
        {"Menu", R"(reply ["/MenuBar"])"},
        {"IconName", R"(reply [""])"},
        // The four sizes of the normal icon, ARGB: its first pixel is transparent.
        {"IconPixmap", R"(reply [[[16, 16, {"bytes": 1024, "head": "00000000"}], )"
                       R"([24, 24, {"bytes": 2304, "head": "00000000"}], )"
                       R"([32, 32, {"bytes": 4096, "head": "00000000"}], )"
                       R"([48, 48, {"bytes": 9216, "head": "00000000"}]]])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(host.ask(std::string("get ") + c.property), c.reply);
    }
    // Plasma reads them all at once.
    const std::string all = host.ask("getall");
    for (const Case& c : cases) {
        EXPECT_NE(all.find(std::string("\"") + c.property + "\""), std::string::npos) << c.property;
    }
    // Plasma hands over a token before it activates an item on Wayland.
    EXPECT_EQ(host.ask(R"(item ProvideXdgActivationToken (s) ["t"])"), "reply null");
}

TEST_F(StatusNotifier, NewIconFollowsEachPictureAndNewToolTipOnlyANewText) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    // Blinking: the picture swaps and the same tip comes with every swap.
    for (int i = 0; i < 6; ++i) {
        owner.icon = i % 2 == 0 ? toolkit::IconId::Alternate : toolkit::IconId::Normal;
        ASSERT_NE(owner.notify(toolkit::NIM_MODIFY), 0);
    }
    owner.tip = "客服-管理端";
    ASSERT_NE(owner.notify(toolkit::NIM_MODIFY), 0);
    ASSERT_NE(owner.notify(toolkit::NIM_MODIFY), 0) << "the same record again";
    // The host reports a signal when its main loop gets to it, which may be after it has
    // answered a command; those that come are counted once no more are on their way.
    harness->pumpUntil(
        [&] {
            host.read();
            return host.count("signal NewIcon") >= 6 && host.count("signal NewToolTip") >= 1;
        },
        5000);
    EXPECT_EQ(host.ask("get Status"), R"(reply ["Active"])");
    harness->pump(300);
    host.read();
    EXPECT_EQ(host.count("signal NewIcon"), 6u);
    EXPECT_EQ(host.count("signal NewToolTip"), 1u);
    EXPECT_EQ(host.ask("get ToolTip"), R"(reply [["", [], "客服-管理端", ""]])");
    EXPECT_EQ(tray().pixmapConversions(), 2u) << "each picture converted once";
}

TEST_F(StatusNotifier, ActivateIsTheDoubleClickAndTheTwoCallsOfOneDoubleClickCountOnce) {
    g_object_set(gtk_settings_get_default(), "gtk-double-click-time", kDoubleClickMs, nullptr);
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    // The host has its answer before the owner's handler runs: a handler that waited for it
    // here would otherwise never see it.
    bool answeredFirst = false;
    owner.onMouse = [&] {
        answeredFirst = !host.waitFor("reply ", 3000).empty();
        owner.onMouse = nullptr;
    };
    host.send("item Activate (ii) [10,20]");
    ASSERT_TRUE(harness->pumpUntil([&] { return !owner.mouse.empty(); }, 5000));
    EXPECT_TRUE(answeredFirst);
    EXPECT_EQ(host.ask("item Activate (ii) [10,20]"), "reply null") << "the double click's second";
    harness->pump(kPastDoubleClickMs);
    EXPECT_EQ(host.ask("item Activate (ii) [10,20]"), "reply null");
    EXPECT_EQ(host.ask("item ContextMenu (ii) [10,20]"), "reply null");
    EXPECT_EQ(host.ask("item SecondaryActivate (ii) [10,20]"), "reply null");
    EXPECT_EQ(host.ask(R"(item Scroll (is) [1,"vertical"])"), "reply null");
    harness->pump(100);
    const std::vector<toolkit::LPARAM> expected = {
        toolkit::WM_LBUTTONDBLCLK, toolkit::WM_LBUTTONDBLCLK, toolkit::WM_RBUTTONDOWN};
    EXPECT_EQ(owner.mouse, expected);
}

TEST_F(StatusNotifier, TheMenuIsTheOwnersPopupWithTheStatesItsOpeningStepSets) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    const auto hide = std::to_string(owner.hideItem.commandId());
    const auto show = std::to_string(owner.showItem.commandId());
    const auto sep = std::to_string(owner.separator.commandId());
    const auto exit = std::to_string(owner.exitItem.commandId());
    const auto item = [](const std::string& id, const std::string& props) {
        return "[" + id + ", {" + props + "}, []]";
    };
    const auto layout = [&](bool hideEnabled, bool showEnabled) {
        const auto flag = [](bool v) { return v ? std::string("true") : std::string("false"); };
        const auto entry = [&](const std::string& id, bool enabled, const std::string& label) {
            return item(id, "\"enabled\": " + flag(enabled) + ", \"label\": \"" + label +
                                "\", \"visible\": true");
        };
        return "reply [1, [0, {\"children-display\": \"submenu\"}, [" +
               entry(hide, hideEnabled, "隐藏(_H)") + ", " + entry(show, showEnabled, "显示(_S)") +
               ", " + item(sep, "\"enabled\": true, \"type\": \"separator\", \"visible\": true") +
               ", " + entry(exit, true, "退出(_E)") + "]]]";
    };
    EXPECT_EQ(host.ask("menu GetLayout (iias) [0,-1,[]]"), layout(true, true));
    EXPECT_TRUE(owner.events.empty());

    EXPECT_EQ(host.ask("menu AboutToShow (i) [0]"), "reply [false]");
    ASSERT_FALSE(host.waitFor("signal ItemsPropertiesUpdated").empty());
    EXPECT_EQ(owner.events, std::vector<std::string>{"opened"});
    EXPECT_EQ(host.ask("menu GetLayout (iias) [0,-1,[]]"), layout(false, true));
    EXPECT_EQ(host.ask("menu GetProperty (is) [" + hide + ",\"enabled\"]"), "reply [false]");
    EXPECT_EQ(host.ask("menu GetGroupProperties (aias) [[" + show + "],[\"label\"]]"),
              "reply [[[" + show + ", {\"label\": \"显示(_S)\"}]]]");

    // XFCE's client opens with the group call and clicks with the group call.
    EXPECT_EQ(host.ask("menu AboutToShowGroup (ai) [[0]]"), "reply [[], []]");
    const std::string click = "\"clicked\",{\"v\":[\"s\",\"\"]},0";
    EXPECT_EQ(host.ask("menu Event (isvu) [" + show + "," + click + "]"), "reply null");
    EXPECT_EQ(
        host.ask("menu EventGroup (a(isvu)) [[[" + exit + "," + click + "],[4242," + click + "]]]"),
        "reply [[4242]]")
        << "an unknown id among known ones is reported";
    // A disabled item and a separator cannot be chosen, as in the popup.
    EXPECT_EQ(host.ask("menu Event (isvu) [" + hide + "," + click + "]"), "reply null");
    EXPECT_EQ(host.ask("menu Event (isvu) [" + sep + "," + click + "]"), "reply null");
    harness->pump(100);
    const std::vector<std::string> expected = {"opened", "opened", "show", "exit"};
    EXPECT_EQ(owner.events, expected);
}

TEST_F(StatusNotifier, ContextMenuCallsWhileThePopupIsOpenOpenNoSecondOne) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    // The owner opens its popup on the right button, as the client's tray step does; the
    // popup's loop runs inside its handler.
    int depth = 0; // the owner's handlers still running
    owner.onMouse = [&] {
        if (owner.mouse.back() == toolkit::WM_RBUTTONDOWN) {
            ++depth;
            owner.popupMenu(owner.popup);
            --depth;
        }
    };
    // Any client of the bus may call ContextMenu; these come while the first popup is open.
    constexpr std::size_t kCalls = 5;
    const std::size_t repliesBefore = host.count("reply ");
    for (std::size_t i = 0; i < kCalls; ++i) {
        host.send("item ContextMenu (ii) [0,0]");
    }
    // Closes the menu once every call has been answered, from inside the popup's loop.
    struct Closer {
        StandInProcess* host;
        std::size_t replies;
    } closer{&host, repliesBefore + kCalls};
    const guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* c = static_cast<Closer*>(data);
            c->host->read();
            if (c->host->count("reply ") < c->replies) {
                return G_SOURCE_CONTINUE;
            }
            GList* windows = gtk_window_list_toplevels();
            for (GList* it = windows; it; it = it->next) {
                GtkWidget* child = gtk_bin_get_child(GTK_BIN(it->data));
                if (GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) {
                    gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
                }
            }
            g_list_free(windows);
            return G_SOURCE_REMOVE;
        },
        &closer);
    const bool ended =
        harness->pumpUntil([&] { return owner.mouse.size() == kCalls && depth == 0; }, 10000);
    if (!ended) {
        g_source_remove(source);
    }
    ASSERT_TRUE(ended) << "one dismissal ends the popup and every handler returned";
    EXPECT_EQ(owner.mouse, std::vector<toolkit::LPARAM>(kCalls, toolkit::WM_RBUTTONDOWN));
    EXPECT_EQ(owner.events, std::vector<std::string>{"opened"}) << "no popup inside another";
}

TEST_F(StatusNotifier, AnotherClientOfTheBusCannotTakeTheItemsNameFirst) {
    // The names of the protocol's suggested form that this process's first items would take,
    // owned first by another connection to the bus.
    GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    ASSERT_TRUE(address);
    GObjectPtr<GDBusConnection> other(g_dbus_connection_new_for_address_sync(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    ASSERT_TRUE(other);
    constexpr guint32 kDoNotQueue = 4;
    for (int serial = 1; serial <= 8; ++serial) {
        const std::string name =
            "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(serial);
        GVariantPtr reply(g_dbus_connection_call_sync(
            other.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name.c_str(), kDoNotQueue), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
        ASSERT_TRUE(reply);
    }
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    EXPECT_TRUE(tray().statusNotifierChosen());
}

TEST_F(StatusNotifier, AWatcherThatRefusesTheItemSendsTheIconToTheXEmbedTray) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    ASSERT_TRUE(xembedIconShown());
    host.send("start refuse");
    ASSERT_FALSE(host.waitFor("started").empty());
    ASSERT_FALSE(host.waitFor("refused ").empty());
    ASSERT_TRUE(harness->pumpUntil([&] { return !tray().statusNotifierChosen(); }, 5000));
    EXPECT_TRUE(xembedIconShown());
    // Announced twice: the watcher came, and its refusal sent the icon back.
    EXPECT_EQ(owner.taskbarsCreated, 2);
    EXPECT_EQ(owner.readds, (std::vector<toolkit::BOOL>{1, 1}));
    EXPECT_NE(owner.notify(toolkit::NIM_MODIFY), 0);
}

TEST_F(StatusNotifier, ARefusedItemWithNoXEmbedTrayCountsAsNoTray) {
    WindowManager::end();
    ASSERT_TRUE(harness->pumpUntil([&] { return !tray().xembedTrayPresent(); }, 5000));
    EXPECT_EQ(owner.notify(toolkit::NIM_ADD), 0);
    host.send("start refuse");
    ASSERT_FALSE(host.waitFor("started").empty());
    ASSERT_FALSE(host.waitFor("refused ").empty());
    ASSERT_TRUE(harness->pumpUntil([&] { return owner.readds.size() == 2; }, 5000));
    EXPECT_EQ(owner.readds, (std::vector<toolkit::BOOL>{1, 0}))
        << "taken while the watcher looked able, refused once it had refused the item";
    EXPECT_EQ(owner.notify(toolkit::NIM_MODIFY), 0);

    // Another watcher that takes items gets the icon.
    host.send("stop");
    ASSERT_FALSE(host.waitFor("stopped").empty());
    host.send("start");
    ASSERT_FALSE(host.waitFor("started").empty());
    ASSERT_FALSE(host.waitFor("registered ").empty());
    EXPECT_TRUE(tray().statusNotifierChosen());
    EXPECT_EQ(owner.readds.back(), 1);
}

TEST_F(StatusNotifier, WrongCallsGetDBusErrorsAndChangeNothing) {
    ASSERT_NE(owner.notify(toolkit::NIM_ADD), 0);
    startWatcher();
    const std::string click = "\"clicked\",{\"v\":[\"s\",\"\"]},0";
    struct Case {
        std::string command;
        std::string answer;
    };
    const Case cases[] = {
        {R"(item Activate (s) ["x"])", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"item Activate (iii) [1,2,3]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"item Activate -", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"item Explode (ii) [1,2]", "error org.freedesktop.DBus.Error.UnknownMethod"},
        {"menu Event (isvu) [4242," + click + "]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu Event (is) [0,\"clicked\"]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu EventGroup (a(isvu)) [[[4242," + click + "]]]",
         "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu GetLayout (iias) [4242,-1,[]]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu GetProperty (is) [4242,\"label\"]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu GetProperty (is) [0,\"label\"]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu AboutToShow (i) [4242]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu AboutToShowGroup (ai) [[4242]]", "error org.freedesktop.DBus.Error.InvalidArgs"},
        {"menu Vanish -", "error org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(host.ask(c.command), c.answer);
    }
    harness->pump(100);
    EXPECT_TRUE(owner.mouse.empty());
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(host.ask("get Status"), R"(reply ["Active"])") << "the item still answers";
}

} // namespace
} // namespace platform::gtk::test
