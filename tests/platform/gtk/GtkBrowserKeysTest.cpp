// The keys a browser user expects, typed with the real keyboard through the X server into a
// browser showing pages of the test's own: reload, the find bar, the zoom, printing, back and
// forward, and a window that keeps a key from its browser.

#include "GtkTestSupport.h"
#include "platform/gtk/web/BrowserView.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <string>
#include <utility>
#include <vector>

namespace platform::gtk::test {
namespace {

using toolkit::BrowserKey;

// Lets every key through, or none but those in `allowed`, and records the zooms.
class KeyEvents : public toolkit::BrowserEvents {
public:
    bool BeforeNavigate2(const std::string&, bool) override { return true; }
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest&) override {
        return nullptr;
    }
    void NavigateError(const toolkit::LoadFailure&) override {}
    void TitleChange(const std::string&) override {}
    void WindowClosing() override {}
    bool permissionRequested(const std::string&, toolkit::Permission) override { return false; }
    void NavigateComplete2(const std::string&) override {}
    bool browserKeyPressed(BrowserKey key) override {
        pressed.push_back(key);
        return allowAll;
    }
    void zoomChanged(int percent) override { zooms.push_back(percent); }
    void WindowSetWidth(int) override {}
    void WindowSetHeight(int) override {}
    void NotificationClicked() override {}

    bool allowAll = true;
    std::vector<BrowserKey> pressed;
    std::vector<int> zooms;
};

class KeysForm : public toolkit::Form {
public:
    KeysForm() : toolkit::Form({"Browser keys probe", 9000, 6000, toolkit::IconId::Normal}) {
        browser.setEvents(&events);
    }
    KeyEvents events;
    toolkit::WebBrowser browser{*this, 0, 0, 9000, 6000};
};

class BrowserKeys : public GtkTest {
protected:
    TestServer server;
    KeysForm form;

    void SetUp() override {
        form.show();
        form.bringToFront();
    }
    BrowserView& view() { return dynamic_cast<BrowserView&>(form.browser.native()); }
    bool showsTitle(const std::string& title) {
        return harness->pumpUntil([&] { return form.browser.LocationName() == title; },
                                  kPatienceMs);
    }
    // Types keys (xdotool's names) into the probe's window, which has the keyboard.
    void type(const std::string& keys) {
        const unsigned long window = findWindow("Browser keys probe");
        ASSERT_NE(window, 0u);
        run("xdotool windowactivate --sync " + std::to_string(window) + " key --delay 50 " + keys);
    }
    bool until(const std::function<bool()>& done) { return harness->pumpUntil(done, kPatienceMs); }
};

TEST_F(BrowserKeys, ReloadAsksForThePageAgainWithF5AndCtrlR) {
    form.browser.Navigate(server.url("/page?title=again&count=1"));
    ASSERT_TRUE(showsTitle("again #1"));
    type("F5");
    ASSERT_TRUE(showsTitle("again #2"));
    type("ctrl+r");
    ASSERT_TRUE(showsTitle("again #3"));

    // A window that keeps the key: the browser does nothing with it.
    form.events.allowAll = false;
    type("F5");
    ASSERT_TRUE(until([&] { return form.events.pressed.size() == 3; }));
    harness->pump(1000);
    EXPECT_EQ(form.browser.LocationName(), "again #3");
}

TEST_F(BrowserKeys, TheZoomStepsFromHalfToThreeTimesAndTellsTheClient) {
    form.browser.Navigate(server.url("/page?title=zoom"));
    ASSERT_TRUE(showsTitle("zoom"));
    type("ctrl+plus");
    ASSERT_TRUE(until([&] { return form.browser.zoom() == 110; }));
    type("ctrl+minus ctrl+minus");
    ASSERT_TRUE(until([&] { return form.browser.zoom() == 90; }));
    type("ctrl+0");
    ASSERT_TRUE(until([&] { return form.browser.zoom() == 100; }));
    EXPECT_EQ(form.events.zooms, (std::vector<int>{110, 100, 90, 100}));

    // The wheel with Ctrl held, up to zoom in (button 4), down to zoom out (button 5).
    const unsigned long window = findWindow("Browser keys probe");
    const Geometry place = geometry(window);
    run("xdotool mousemove " + std::to_string(place.x + 100) + " " + std::to_string(place.y + 100) +
        " keydown ctrl click 4 keyup ctrl");
    ASSERT_TRUE(until([&] { return form.browser.zoom() == 110; }));

    // Stops at the ends.
    for (const auto& [end, keys] : {std::pair{300, "ctrl+plus"}, std::pair{50, "ctrl+minus"}}) {
        SCOPED_TRACE(keys);
        form.browser.setZoom(end);
        const std::size_t before = form.events.pressed.size();
        type(keys);
        ASSERT_TRUE(until([&] { return form.events.pressed.size() == before + 1; }));
        EXPECT_EQ(form.browser.zoom(), end);
    }
    EXPECT_EQ(form.events.zooms.back(), 110);
}

TEST_F(BrowserKeys, TheFindBarCountsTheMatchesAndEscapeGivesTheKeyboardBack) {
    form.browser.showHtml("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>find</title>"
                          "</head><body><p>apple pear Apple</p><p>plum</p></body></html>");
    ASSERT_TRUE(showsTitle("find"));
    const FindBar& bar = view().findBar();
    EXPECT_FALSE(bar.isOpen());
    type("ctrl+f");
    ASSERT_TRUE(until([&] { return bar.isOpen(); }));
    type("a p p l e");
    ASSERT_TRUE(until([&] { return bar.countText() == "共 2 处 - 2 matches"; })) << bar.countText();
    type("Return shift+Return");
    type("x");
    ASSERT_TRUE(until([&] { return bar.countText() == "无匹配 - no match"; })) << bar.countText();
    type("Escape");
    ASSERT_TRUE(until([&] { return !bar.isOpen(); }));
    // The keyboard is the page's again: a browser key reaches the browser.
    const std::size_t before = form.events.pressed.size();
    type("ctrl+0");
    ASSERT_TRUE(until([&] { return form.events.pressed.size() == before + 1; }));
}

TEST_F(BrowserKeys, CtrlPOpensTheSystemsPrintDialogForTheWindowAndItCloses) {
    form.browser.Navigate(server.url("/page?title=print"));
    ASSERT_TRUE(showsTitle("print"));
    type("ctrl+p");
    ASSERT_TRUE(until([&] { return view().printDialog().dialog() != nullptr; }));
    GtkWidget* dialog = view().printDialog().dialog();
    EXPECT_TRUE(GTK_IS_PRINT_UNIX_DIALOG(dialog));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_NE(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    EXPECT_EQ(view().printDialog().dialog(), nullptr);
}

TEST_F(BrowserKeys, AltLeftAndAltRightGoBackAndForward) {
    form.browser.Navigate(server.url("/page?title=first"));
    ASSERT_TRUE(showsTitle("first"));
    form.browser.Navigate(server.url("/page?title=second"));
    ASSERT_TRUE(showsTitle("second"));
    type("alt+Left");
    ASSERT_TRUE(showsTitle("first"));
    type("alt+Right");
    ASSERT_TRUE(showsTitle("second"));
}

} // namespace
} // namespace platform::gtk::test
