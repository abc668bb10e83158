// The forms' real windows: their shape, caption, icons and states.

#include "Win32Fixture.h"
#include "toolkit/Form.h"
#include "toolkit/TextBox.h"
#include "toolkit/WebBrowser.h"

#include <cmath>

namespace platform::win32::test {
namespace {

class ShapedForm : public toolkit::Form {
public:
    ShapedForm() : toolkit::Form({"Orvane在线客服客户端", 4860, 3360, toolkit::IconId::Normal}) {}

    toolkit::WebBrowser browser{*this, 0, 0, 4935, 3495};
    toolkit::TextBox text{*this, 1200, 3000, 1695, 495};
    int resizes = 0;

private:
    void onResize() override { ++resizes; }
};

HWND windowOf(toolkit::Form& form) {
    return systemWindow(form.hWnd());
}

using WindowTest = Win32Fixture;

TEST_F(WindowTest, AFormIsATopLevelWindowWithAFixedBorderAndNoMaximiseBox) {
    ShapedForm form;
    const HWND hWnd = windowOf(form);
    EXPECT_EQ(GetAncestor(hWnd, GA_ROOT), hWnd);
    EXPECT_EQ(GetWindow(hWnd, GW_OWNER), nullptr);
    const LONG style = GetWindowLongW(hWnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetMenu(hWnd), nullptr);

    // The client area is the form's size in twips at the screen's scale.
    RECT client{};
    GetClientRect(hWnd, &client);
    const float twips = platform.twipsPerPixelX();
    EXPECT_EQ(client.right, static_cast<LONG>(std::lround(4860 / twips)));
    EXPECT_EQ(client.bottom, static_cast<LONG>(std::lround(3360 / twips)));
}

TEST_F(WindowTest, TheScaleIsTheScreensWholeTwipsPerPixel) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(platform.twipsPerPixelX(), static_cast<float>(1440 / dpi));
    EXPECT_EQ(platform.twipsPerPixelY(), platform.twipsPerPixelX());
}

TEST_F(WindowTest, TheCaptionRoundTripsAndTheAnsiFormIsTheCodePages) {
    ShapedForm form;
    EXPECT_EQ(form.caption(), "Orvane在线客服客户端");
    form.setCaption("客服-管理端 Orvane");
    EXPECT_EQ(form.caption(), "客服-管理端 Orvane");
    char ansi[128] = {};
    GetWindowTextA(windowOf(form), ansi, sizeof ansi);
    EXPECT_EQ(std::string(ansi), toolkit::system().toAnsi("客服-管理端 Orvane"));
}

TEST_F(WindowTest, TheWindowCarriesThePlatformsIconsLoadedOnce) {
    ShapedForm form;
    const toolkit::HICON normal = platform.icon(toolkit::IconId::Normal);
    const toolkit::HICON alternate = platform.icon(toolkit::IconId::Alternate);
    ASSERT_NE(normal, 0u);
    ASSERT_NE(alternate, 0u);
    EXPECT_NE(normal, alternate);
    EXPECT_EQ(platform.icon(toolkit::IconId::Normal), normal);
    EXPECT_EQ(form.icon(), normal);
    const HWND hWnd = windowOf(form);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0)),
              systemIcon(normal));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0)),
              platform.largeIcon(toolkit::IconId::Normal));

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(systemIcon(normal), &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

TEST_F(WindowTest, MoveAndFrameUseTheOuterWindowOnTheScreen) {
    ShapedForm form;
    form.native().move(37, 41);
    RECT outer{};
    GetWindowRect(windowOf(form), &outer);
    const toolkit::PixelRect frame = form.native().frame();
    EXPECT_EQ(frame.x, 37);
    EXPECT_EQ(frame.y, 41);
    EXPECT_EQ(frame.width, outer.right - outer.left);
    EXPECT_EQ(frame.height, outer.bottom - outer.top);
    EXPECT_FLOAT_EQ(form.left(), 37 * platform.twipsPerPixelX());
}

TEST_F(WindowTest, AShownFormHasATaskbarEntryAndAHiddenOneNone) {
    ShapedForm form;
    const HWND hWnd = windowOf(form);
    EXPECT_FALSE(IsWindowVisible(hWnd));
    form.show();
    EXPECT_TRUE(IsWindowVisible(hWnd));
    form.hide();
    EXPECT_FALSE(IsWindowVisible(hWnd));
}

// The close request of the login window minimises it, hides it and sets its state back to
// normal; the position that is saved later is the restored window's.
TEST_F(WindowTest, RestoringAHiddenMinimisedWindowKeepsItHiddenAndPutsItBack) {
    ShapedForm form;
    form.show();
    form.native().move(120, 90);
    const toolkit::PixelRect before = form.native().frame();
    form.setWindowState(1);
    ASSERT_TRUE(pumpUntil([&] { return form.windowState() == 1; }));
    form.hide();
    const int resizes = form.resizes;

    form.setWindowState(0);
    pump(100);
    EXPECT_EQ(form.windowState(), 0);
    EXPECT_FALSE(form.visible());
    EXPECT_GT(form.resizes, resizes);
    const toolkit::PixelRect after = form.native().frame();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);

    // Shown again, it comes back in the normal state where it stood.
    form.show();
    EXPECT_EQ(form.windowState(), 0);
    EXPECT_EQ(form.native().frame().x, before.x);
}

TEST_F(WindowTest, AHiddenWindowCanBeMinimisedWithoutBeingShown) {
    ShapedForm form;
    form.setWindowState(1);
    pump(100);
    EXPECT_EQ(form.windowState(), 1);
    EXPECT_FALSE(form.visible());
    form.setWindowState(0);
    pump(100);
    EXPECT_EQ(form.windowState(), 0);
    EXPECT_FALSE(form.visible());
}

TEST_F(WindowTest, TheTextBoxIsAnEditControlUnderTheBrowser) {
    ShapedForm form;
    form.show();
    const HWND hWnd = windowOf(form);
    // The browser's host window is the top child; the text box lies below it.
    const HWND top = GetWindow(hWnd, GW_CHILD);
    ASSERT_NE(top, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(top, className, 64);
    EXPECT_STREQ(className, L"OrvanekfBrowserHost");
    const HWND below = GetWindow(top, GW_HWNDNEXT);
    ASSERT_NE(below, nullptr);
    GetClassNameW(below, className, 64);
    EXPECT_EQ(_wcsicmp(className, L"Edit"), 0);
    EXPECT_EQ(GetWindow(below, GW_HWNDNEXT), nullptr);

    EXPECT_EQ(form.text.text(), "");
    form.text.setText("  jsuserid 值 ");
    EXPECT_EQ(form.text.text(), "  jsuserid 值 ");
}

TEST_F(WindowTest, TheBrowserIsInPlaceAtItsBounds) {
    ShapedForm form;
    form.show();
    const HWND host = GetWindow(windowOf(form), GW_CHILD);
    RECT bounds{};
    GetWindowRect(host, &bounds);
    MapWindowPoints(nullptr, windowOf(form), reinterpret_cast<POINT*>(&bounds), 2);
    const float twips = platform.twipsPerPixelX();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, static_cast<LONG>(std::lround(4935 / twips)));
    EXPECT_EQ(bounds.bottom, static_cast<LONG>(std::lround(3495 / twips)));
    // The control made a window of its own inside the host: it is in place.
    EXPECT_NE(GetWindow(host, GW_CHILD), nullptr);
    EXPECT_EQ(form.browser.LocationName(), "");
}

TEST_F(WindowTest, AnActivatedFormGivesTheKeyboardToItsBrowser) {
    ShapedForm form;
    form.show();
    const HWND hWnd = windowOf(form);
    const HWND host = GetWindow(hWnd, GW_CHILD);
    ASSERT_NE(host, nullptr);
    // Shown, the form became the active window and passed the focus on: a window of the
    // control inside the host has it, not the form and not the text box beside the host.
    EXPECT_TRUE(pumpUntil([&] { return IsChild(host, GetFocus()) != FALSE; }));

    // Back from another window, the focus goes to the page again.
    SetFocus(nullptr);
    SetFocus(hWnd);
    EXPECT_TRUE(pumpUntil([&] { return IsChild(host, GetFocus()) != FALSE; }));
}

} // namespace
} // namespace platform::win32::test
