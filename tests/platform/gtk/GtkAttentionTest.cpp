// FlashWindowEx as the urgency hint of a window's X hints (WM_HINTS), as the window manager reads
// it: asked of a window on or off the screen, ended by FLASHW_STOP or, for FLASHW_TIMERNOFG, by
// the window becoming the active one; and WM_ACTIVATE when the window manager makes a window the
// active one.

#include "GtkTestSupport.h"
#include "platform/gtk/ui/TopWindow.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>

namespace platform::gtk::test {
namespace {

class TestForm : public toolkit::Form {
public:
    explicit TestForm(const std::string& caption)
        : toolkit::Form({caption, 4860, 3360, toolkit::IconId::Normal}) {}

    int activations = 0;

private:
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM,
                        toolkit::LRESULT&) override {
        activations += msg == toolkit::WM_ACTIVATE && wParam == toolkit::WA_ACTIVE;
        return false;
    }
};

// The urgency flag of a window's WM_HINTS, read from the X server.
bool urgent(unsigned long window) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    XWMHints* hints = XGetWMHints(display, window);
    const bool flag = hints && (hints->flags & XUrgencyHint);
    if (hints) {
        XFree(hints);
    }
    return flag;
}

toolkit::BOOL flash(toolkit::HWND hWnd, toolkit::DWORD flags) {
    toolkit::FLASHWINFO info{sizeof info, hWnd, flags, 0, 0};
    return toolkit::system().FlashWindowEx(&info);
}

class Attention : public GtkTest {
protected:
    // The form's X window once it is on the screen.
    unsigned long shown(TestForm& form) {
        form.show();
        unsigned long window = 0;
        harness->pumpUntil(
            [&] {
                window = findWindow(form.caption());
                return window != 0;
            },
            5000);
        return window;
    }
    bool becomes(unsigned long window, bool wanted) {
        return harness->pumpUntil([&] { return urgent(window) == wanted; }, 3000);
    }
    bool active(TestForm& form) { return platform().window(form.hWnd())->active(); }
};

TEST_F(Attention, AskedOfAWindowOffTheScreenItShowsWithItAndEndsWithStop) {
    TestForm form("Attention probe");
    // Until stopped: a window that shows is made the active one by the window manager, which
    // would end FLASHW_TIMERNOFG's request (the next test).
    EXPECT_EQ(flash(form.hWnd(), toolkit::FLASHW_ALL | toolkit::FLASHW_TIMER), 0)
        << "not the active window before";
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(becomes(window, true));

    // Taken off the screen and shown again, as the console is, it still asks.
    form.hide();
    harness->pump(200);
    form.show();
    ASSERT_TRUE(harness->pumpUntil([&] { return findWindow("Attention probe") != 0; }, 5000));
    EXPECT_TRUE(urgent(findWindow("Attention probe")));

    flash(form.hWnd(), toolkit::FLASHW_STOP);
    EXPECT_TRUE(becomes(findWindow("Attention probe"), false));
}

TEST_F(Attention, TimerNoForegroundEndsWhenTheWindowBecomesActiveAndTheOthersHold) {
    TestForm form("Attention probe");
    TestForm other("Other window");
    const unsigned long window = shown(form);
    const unsigned long otherWindow = shown(other);
    ASSERT_NE(window, 0u);
    ASSERT_NE(otherWindow, 0u);
    struct Case {
        toolkit::DWORD flags;
        bool endsWhenActive;
    };
    const Case cases[] = {
        {toolkit::FLASHW_ALL | toolkit::FLASHW_TIMERNOFG, true},
        {toolkit::FLASHW_TRAY | toolkit::FLASHW_TIMERNOFG, true},
        {toolkit::FLASHW_ALL | toolkit::FLASHW_TIMER, false},
        {toolkit::FLASHW_CAPTION, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        run("xdotool windowactivate " + std::to_string(otherWindow));
        ASSERT_TRUE(harness->pumpUntil([&] { return active(other); }, 5000));
        flash(form.hWnd(), c.flags);
        EXPECT_TRUE(becomes(window, true));
        run("xdotool windowactivate " + std::to_string(window));
        ASSERT_TRUE(harness->pumpUntil([&] { return active(form); }, 5000));
        harness->pump(100);
        EXPECT_EQ(urgent(window), !c.endsWhenActive);
        flash(form.hWnd(), toolkit::FLASHW_STOP);
        EXPECT_TRUE(becomes(window, false));
    }
}

TEST_F(Attention, RecordsThatNameNoWindowOrHaveTheWrongSizeAreRefused) {
    TestForm form("Attention probe");
    const unsigned long window = shown(form);
    ASSERT_NE(window, 0u);
    toolkit::FLASHWINFO wrongSize{sizeof(toolkit::FLASHWINFO) - 4, form.hWnd(), toolkit::FLASHW_ALL,
                                  0, 0};
    EXPECT_EQ(toolkit::system().FlashWindowEx(&wrongSize), 0);
    EXPECT_EQ(flash(0xDEAD0, toolkit::FLASHW_ALL), 0);
    EXPECT_EQ(toolkit::system().FlashWindowEx(nullptr), 0);
    harness->pump(200);
    EXPECT_FALSE(urgent(window));
}

TEST_F(Attention, AWindowThatTheWindowManagerMakesActiveHearsWmActivate) {
    TestForm form("Attention probe");
    TestForm other("Other window");
    const unsigned long window = shown(form);
    const unsigned long otherWindow = shown(other);
    ASSERT_NE(window, 0u);
    ASSERT_NE(otherWindow, 0u);
    run("xdotool windowactivate " + std::to_string(otherWindow));
    ASSERT_TRUE(harness->pumpUntil([&] { return active(other); }, 5000));
    form.activations = 0;
    // Not the client's doing: the window manager's, as a click on a dock or a taskbar asks it.
    run("xdotool windowactivate " + std::to_string(window));
    EXPECT_TRUE(harness->pumpUntil([&] { return form.activations > 0; }, 5000));
    EXPECT_TRUE(active(form));
}

} // namespace
} // namespace platform::gtk::test
