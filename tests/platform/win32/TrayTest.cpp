// The tray record through the real shell, and the shell's callbacks to the form that owns the
// icon, from real clicks on the icon.

#include "Win32Fixture.h"
#include "toolkit/Form.h"

#include <algorithm>
#include <commctrl.h>
#include <cstring>
#include <shellapi.h>

namespace platform::win32::test {
namespace {

class TrayOwner : public toolkit::Form {
public:
    TrayOwner() : toolkit::Form({"Orvane在线客服客户端", 3000, 2000, toolkit::IconId::Normal}) {}

    std::vector<float> mouseX;
    toolkit::UINT taskbarCreated = 0;
    int taskbarCreatedSeen = 0;

private:
    void onMouseMove(std::int16_t, std::int16_t, float x, float) override { mouseX.push_back(x); }
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM, toolkit::LPARAM,
                        toolkit::LRESULT& result) override {
        if (taskbarCreated != 0 && msg == taskbarCreated) {
            ++taskbarCreatedSeen;
            result = 0;
            return true;
        }
        return false;
    }
};

// The client's record: the first form of NOTIFYICONDATAA, 88 bytes.
toolkit::NOTIFYICONDATAA_V1 recordFor(TrayOwner& owner, toolkit::HICON icon) {
    toolkit::NOTIFYICONDATAA_V1 record{};
    record.cbSize = sizeof record;
    record.hWnd = owner.hWnd();
    record.uID = 1;
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_MOUSEMOVE;
    record.hIcon = icon;
    const std::string tip = toolkit::system().toAnsi(owner.caption());
    std::memcpy(record.szTip, tip.c_str(), std::min(tip.size() + 1, sizeof record.szTip - 1));
    return record;
}

// Clicks the screen at a point with the system's own input, as the agent's mouse would.
void click(POINT at, DWORD down, DWORD up, int times) {
    SetCursorPos(at.x, at.y);
    for (int i = 0; i < times; ++i) {
        INPUT input[2] = {};
        input[0].type = INPUT_MOUSE;
        input[0].mi.dwFlags = down;
        input[1].type = INPUT_MOUSE;
        input[1].mi.dwFlags = up;
        SendInput(2, input, sizeof(INPUT));
    }
}

// Where the shell shows the only icon: the notification area is the right end of the
// taskbar, and the icons fill it from the right, each a small icon's size with a little border.
bool onlyIconPoint(POINT& point) {
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar || !IsWindowVisible(taskbar)) {
        return false;
    }
    RECT area{};
    GetClientRect(taskbar, &area);
    point = {area.right - GetSystemMetrics(SM_CXSMICON) / 2 - 2, (area.bottom - area.top) / 2};
    ClientToScreen(taskbar, &point);
    return true;
}

class TrayTest : public Win32Fixture {
protected:
    void TearDown() override {
        if (m_added) {
            toolkit::NOTIFYICONDATAA_V1 record{};
            record.cbSize = sizeof record;
            record.hWnd = m_owner;
            record.uID = 1;
            toolkit::system().Shell_NotifyIconA(NIM_DELETE, &record);
        }
    }
    void added(TrayOwner& owner) {
        m_added = true;
        m_owner = owner.hWnd();
    }

private:
    bool m_added = false;
    toolkit::HWND m_owner = 0;
};

TEST_F(TrayTest, TheShellTakesTheRecordAndRefusesWhatTheRealOneRefuses) {
    TrayOwner owner;
    toolkit::System& sys = toolkit::system();
    toolkit::NOTIFYICONDATAA_V1 record = recordFor(owner, platform.icon(toolkit::IconId::Normal));
    ASSERT_NE(sys.Shell_NotifyIconA(NIM_ADD, &record), 0);
    added(owner);
    // A second add of the same icon, as a login watch that runs twice makes.
    EXPECT_EQ(sys.Shell_NotifyIconA(NIM_ADD, &record), 0);

    toolkit::NOTIFYICONDATAA_V1 blink = recordFor(owner, platform.icon(toolkit::IconId::Alternate));
    EXPECT_NE(sys.Shell_NotifyIconA(NIM_MODIFY, &blink), 0);
    // The delete names the icon by its window and id alone.
    toolkit::NOTIFYICONDATAA_V1 byName{};
    byName.cbSize = sizeof byName;
    byName.hWnd = owner.hWnd();
    byName.uID = 1;
    EXPECT_NE(sys.Shell_NotifyIconA(NIM_DELETE, &byName), 0);
    EXPECT_EQ(sys.Shell_NotifyIconA(NIM_MODIFY, &blink), 0);
    EXPECT_EQ(sys.Shell_NotifyIconA(NIM_DELETE, &byName), 0);
    // The record comes back as it went.
    EXPECT_EQ(record.cbSize, 88u);
    EXPECT_EQ(record.hWnd, owner.hWnd());
}

TEST_F(TrayTest, ClicksOnTheIconReachTheHiddenOwnerAsMouseMovesInTwips) {
    TrayOwner owner;
    toolkit::NOTIFYICONDATAA_V1 record = recordFor(owner, platform.icon(toolkit::IconId::Normal));
    ASSERT_NE(toolkit::system().Shell_NotifyIconA(NIM_ADD, &record), 0);
    added(owner);
    POINT icon{};
    if (!onlyIconPoint(icon)) {
        GTEST_SKIP() << "the shell shows no taskbar on this desktop";
    }
    pump(200);
    const float scale = platform.twipsPerPixelX();

    click(icon, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 1);
    ASSERT_TRUE(pumpUntil([&] {
        return std::count(owner.mouseX.begin(), owner.mouseX.end(), WM_RBUTTONUP * scale) > 0;
    }));
    EXPECT_NE(std::find(owner.mouseX.begin(), owner.mouseX.end(), WM_RBUTTONDOWN * scale),
              owner.mouseX.end());

    owner.mouseX.clear();
    click(icon, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
    EXPECT_TRUE(pumpUntil([&] {
        return std::count(owner.mouseX.begin(), owner.mouseX.end(), WM_LBUTTONDBLCLK * scale) > 0;
    }));
}

// The balloon the shell shows for an icon: a visible tooltip window with the balloon style, in
// the shell's own process.
HWND shownBalloon() {
    HWND tip = nullptr;
    while ((tip = FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) != nullptr) {
        if (IsWindowVisible(tip) && (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON)) {
            return tip;
        }
    }
    return nullptr;
}

toolkit::NOTIFYICONDATAA_V2 balloonFor(TrayOwner& owner, const std::string& title,
                                       const std::string& text) {
    toolkit::NOTIFYICONDATAA_V2 record{};
    record.cbSize = sizeof record;
    record.hWnd = owner.hWnd();
    record.uID = 1;
    record.uFlags = NIF_INFO;
    record.uTimeout = 30000;
    const std::string ansiTitle = toolkit::system().toAnsi(title);
    const std::string ansiText = toolkit::system().toAnsi(text);
    std::memcpy(record.szInfoTitle, ansiTitle.c_str(), ansiTitle.size() + 1);
    std::memcpy(record.szInfo, ansiText.c_str(), ansiText.size() + 1);
    record.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND;
    return record;
}

TEST_F(TrayTest, TheShellShowsTheBalloonOfTheLongerRecordAndTakesItAwayWhenItIsEmpty) {
    TrayOwner owner;
    toolkit::System& sys = toolkit::system();
    toolkit::NOTIFYICONDATAA_V1 record = recordFor(owner, platform.icon(toolkit::IconId::Normal));
    ASSERT_NE(sys.Shell_NotifyIconA(NIM_ADD, &record), 0);
    added(owner);
    if (!FindWindowW(L"Shell_TrayWnd", nullptr)) {
        GTEST_SKIP() << "the shell shows no taskbar on this desktop";
    }
    ASSERT_EQ(shownBalloon(), nullptr);
    toolkit::NOTIFYICONDATAA_V2 balloon =
        balloonFor(owner, "有访客等待 - Visitor waiting", "点击打开客服工作台。");
    EXPECT_NE(sys.Shell_NotifyIconA(NIM_MODIFY, &balloon), 0);
    EXPECT_TRUE(pumpUntil([] { return shownBalloon() != nullptr; }, 10000));

    toolkit::NOTIFYICONDATAA_V2 away = balloonFor(owner, "", "");
    EXPECT_NE(sys.Shell_NotifyIconA(NIM_MODIFY, &away), 0);
    EXPECT_TRUE(pumpUntil([] { return shownBalloon() == nullptr; }, 10000));
    // The icon itself is untouched: its own record still changes it.
    toolkit::NOTIFYICONDATAA_V1 blink = recordFor(owner, platform.icon(toolkit::IconId::Alternate));
    EXPECT_NE(sys.Shell_NotifyIconA(NIM_MODIFY, &blink), 0);
}

TEST_F(TrayTest, ABalloonForAnIconThatIsNotThereIsRefused) {
    TrayOwner owner;
    toolkit::NOTIFYICONDATAA_V2 balloon = balloonFor(owner, "Orvane", "no icon");
    EXPECT_EQ(toolkit::system().Shell_NotifyIconA(NIM_MODIFY, &balloon), 0);
    pump(300);
    EXPECT_EQ(shownBalloon(), nullptr);
}

TEST_F(TrayTest, AHiddenFormReceivesTheTaskbarsBroadcast) {
    TrayOwner owner;
    owner.taskbarCreated = toolkit::system().RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(owner.taskbarCreated, 0u);
    ASSERT_FALSE(owner.visible());
    // The shell announces a new taskbar to every top-level window, shown or not.
    PostMessageW(HWND_BROADCAST, owner.taskbarCreated, 0, 0);
    EXPECT_TRUE(pumpUntil([&] { return owner.taskbarCreatedSeen == 1; }));
}

} // namespace
} // namespace platform::win32::test
