// The GTK platform's top-level windows as the window manager (jwm) and the X server see them.

#include "GtkTestSupport.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>

namespace platform::gtk::test {
namespace {

// A form that notes what the window manager's actions cause in the toolkit and answers close
// requests as the test sets it.
class TestForm : public toolkit::Form {
public:
    explicit TestForm(const std::string& caption)
        : toolkit::Form({caption, 4860, 3360, toolkit::IconId::Normal}) {}

    std::vector<int> statesSeen; // the window state at each Resize
    // Copied into `cancel` at each close request: nonzero, as here, keeps the form open, and 0
    // lets it close.
    std::int16_t cancelClose = -1;
    int closeRequests = 0;
    // Minimising hides the window and keeps it normal, as the console does.
    bool hideWhenMinimised = false;

private:
    // Going back to state 0 brings a second Resize, so one minimise leaves {1, 0} in statesSeen.
    // The test for state 1 keeps that inner call from hiding the form again.
    void onResize() override {
        statesSeen.push_back(windowState());
        if (hideWhenMinimised && windowState() == 1) {
            setWindowState(0);
            hide();
        }
    }
    // Counts the request before answering, so refused ones are seen too.
    void onQueryUnload(std::int16_t& cancel, std::int16_t) override {
        ++closeRequests;
        cancel = cancelClose;
    }
};

class Window : public GtkTest {
protected:
    // The X window of a form once the window manager has put it on the screen.
    unsigned long shown(TestForm& form) {
        // The window is searched for by its caption, so each test gives its form one of its own.
        form.show();
        unsigned long window = 0;
        // The frame extents are written by the window manager, so their presence shows it has
        // taken the window over. xprop prints "not found" for a missing property and run() may
        // give nothing at all, so both are ruled out.
        harness->pumpUntil(
            [&] {
                window = findWindow(form.caption());
                return window != 0 && !property(window, "_NET_FRAME_EXTENTS").empty() &&
                       property(window, "_NET_FRAME_EXTENTS").find("not found") ==
                           std::string::npos;
            },
            5000);
        return window;
    }
};

TEST_F(Window, TheClientAreaIsTheSizeGivenAndTheFrameIsWhereTheClientPutsIt) {
    // All pixel numbers below rest on 15 twips to the pixel: 4860 / 15 = 324 wide and 3360 / 15 =
    // 224 high.
    ASSERT_EQ(toolkit::platform().twipsPerPixelX(), 15.0f) << "the session runs at 96 dpi";
    TestForm form("Geometry probe");
    form.setLeft(3000); // 200 pixels
    form.setTop(2250);  // 150 pixels
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);

    const Geometry client = geometry(window);
    EXPECT_EQ(client.width, 324);
    EXPECT_EQ(client.height, 224);
    // The frame may become known later than the client area; until it is wider than the 324 client
    // pixels, its position is not worth checking.
    ASSERT_TRUE(harness->pumpUntil([&] { return form.native().frame().width > 324; }, 3000));
    const toolkit::PixelRect frame = form.native().frame();
    EXPECT_EQ(frame.x, 200);
    EXPECT_EQ(frame.y, 150);
    // The client area lies inside the frame, the window manager's border around it.
    EXPECT_GT(client.x, frame.x);
    EXPECT_GT(client.y, frame.y);
    EXPECT_LE(client.x + client.width, frame.x + frame.width);
    EXPECT_LE(client.y + client.height, frame.y + frame.height);
    // The position read back is still the one set, not moved by the width of the border.
    EXPECT_FLOAT_EQ(form.left(), 3000.0f);
    EXPECT_FLOAT_EQ(form.top(), 2250.0f);
}

TEST_F(Window, MayBeMinimisedAndClosedButNeitherMaximisedNorResized) {
    TestForm form("Actions probe");
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    const std::string actions = property(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;
    EXPECT_NE(property(window, "WM_CLASS").find("\"Orvanekf\", \"Orvanekf\""), std::string::npos);
}

TEST_F(Window, SetWindowPosTopmostKeepsTheWindowAbove) {
    TestForm form("Topmost probe");
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    // Not above to begin with, so finding the state later is the work of SetWindowPos.
    EXPECT_EQ(property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
    // The four zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking changes.
    toolkit::system().SetWindowPos(form.hWnd(), toolkit::HWND_TOPMOST, 0, 0, 0, 0,
                                   toolkit::SWP_NOMOVE | toolkit::SWP_NOSIZE);
    EXPECT_TRUE(harness->pumpUntil(
        [&] {
            return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
                   std::string::npos;
        },
        3000));
}

TEST_F(Window, AMinimiseByTheWindowManagerIsAResizeAndAHiddenWindowComesBackNormal) {
    TestForm form("Minimise probe");
    form.hideWhenMinimised = true;
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    // Forgets the Resizes that came with showing the form.
    form.statesSeen.clear();

    run("xdotool windowminimize " + std::to_string(window));
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.visible(); }, 3000));
    EXPECT_EQ(form.statesSeen, (std::vector<int>{1, 0}));
    harness->pump(300);
    EXPECT_EQ(findWindow("Minimise probe"), 0u) << "off the screen and the task bar";

    // Shown again, it is on the screen in the normal state, not minimised once more.
    form.show();
    EXPECT_TRUE(harness->pumpUntil([&] { return findWindow("Minimise probe") != 0; }, 3000));
    // Gives a late minimise time to arrive before the state is checked.
    harness->pump(300);
    EXPECT_EQ(form.windowState(), 0);
    EXPECT_EQ(property(window, "_NET_WM_STATE").find("HIDDEN"), std::string::npos);
}

TEST_F(Window, TheCloseBoxIsARequestThatTheToolkitMayRefuse) {
    TestForm form("Close probe");
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    requestClose(window);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.closeRequests == 1; }, 3000));
    // Leaves time for a close that goes ahead despite the refusal to show itself.
    harness->pump(200);
    EXPECT_TRUE(form.isLoaded());
    EXPECT_NE(findWindow("Close probe"), 0u);

    // The same request now gets a yes, so the form unloads; its X window may vanish a little
    // later, hence the second wait.
    form.cancelClose = 0;
    requestClose(window);
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.isLoaded(); }, 3000));
    EXPECT_TRUE(harness->pumpUntil([&] { return findWindow("Close probe") == 0; }, 3000));
}

TEST_F(Window, ATimerMayUnloadItsOwnFormInItsTick) {
    TestForm form("Timer probe");
    int ticks = 0;
    // Made disabled and switched on only once the form is shown. Declared after the form, the
    // timer is destroyed before it.
    toolkit::Timer timer(form, 50, false, [&] {
        ++ticks;
        form.unload();
    });
    form.cancelClose = 0;
    form.show();
    timer.setEnabled(true);
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.isLoaded(); }, 3000));
    // About six intervals of 50: a timer that survived its form would tick again and push the
    // count past 1.
    harness->pump(300);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Window, BringingAHiddenWindowToTheFrontLeavesItHidden) {
    TestForm form("Hidden probe");
    // Loading gives the form a window handle without putting it on the screen.
    form.load();
    // The call has to report success even for a hidden window.
    EXPECT_NE(toolkit::system().SetForegroundWindow(form.hWnd()), 0);
    form.bringToFront();
    // Time for a window shown by mistake to reach the screen, where findWindow() would see it.
    harness->pump(300);
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(findWindow("Hidden probe"), 0u);
}

} // namespace
} // namespace platform::gtk::test
