// The real system's answers to what the client sends beside the tray: a window's request for
// attention and its end, and a message broadcast to every top-level window, which reaches a
// hidden one of the program's own.

#include "Win32Fixture.h"
#include "toolkit/Form.h"

#include <vector>

namespace platform::win32::test {
namespace {

class Listener : public toolkit::Form {
public:
    Listener() : toolkit::Form({"Orvane在线客服", 3000, 2000, toolkit::IconId::Normal}) {}

    toolkit::UINT watched = 0;
    std::vector<toolkit::WPARAM> seen;

private:
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM,
                        toolkit::LRESULT& result) override {
        if (watched == 0 || msg != watched) {
            return false;
        }
        seen.push_back(wParam);
        result = 0;
        return true;
    }
};

// Everything the window procedure slot sees of one message.
toolkit::LONG_PTR g_previous = 0;
int g_activations = 0;

toolkit::LRESULT countingProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                              toolkit::LPARAM lParam) {
    if (msg == WM_NCACTIVATE) {
        ++g_activations;
    }
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

using AttentionTest = Win32Fixture;

TEST_F(AttentionTest, AWindowInTheBackgroundFlashesItsCaptionAndStopsWhenAsked) {
    Listener console;
    console.show();
    Listener front;
    front.show();
    SetForegroundWindow(reinterpret_cast<HWND>(front.hWnd()));
    pump(200);
    toolkit::System& sys = toolkit::system();
    g_previous = sys.GetWindowLongA(console.hWnd(), GWL_WNDPROC);
    sys.SetWindowLongA(console.hWnd(), GWL_WNDPROC,
                       reinterpret_cast<toolkit::LONG_PTR>(&countingProc));
    g_activations = 0;

    toolkit::FLASHWINFO ask{sizeof(toolkit::FLASHWINFO), console.hWnd(),
                            FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    sys.FlashWindowEx(&ask);
    // The caption is drawn active and inactive in turn while the request stands.
    EXPECT_TRUE(pumpUntil([] { return g_activations >= 1; }, 5000));
    toolkit::FLASHWINFO stop{sizeof(toolkit::FLASHWINFO), console.hWnd(), FLASHW_STOP, 0, 0};
    sys.FlashWindowEx(&stop);
    pump(200);
    const int afterStop = g_activations;
    pump(1500);
    EXPECT_EQ(g_activations, afterStop);
    EXPECT_TRUE(console.visible());
    EXPECT_EQ(console.windowState(), 0);
    sys.SetWindowLongA(console.hWnd(), GWL_WNDPROC, g_previous);
}

TEST_F(AttentionTest, ABroadcastReachesAHiddenWindowOfTheProgramAndReturnsInTime) {
    toolkit::System& sys = toolkit::system();
    Listener hidden;
    hidden.load();
    hidden.watched = sys.RegisterWindowMessageA("Orvanekf.ShowYourself");
    ASSERT_NE(hidden.watched, 0u);
    toolkit::DWORD_PTR result = 0;
    // The toolkit's HWND_BROADCAST, whose name windows.h takes for a macro of its own.
    constexpr toolkit::HWND kBroadcast = 0xFFFF;
    EXPECT_NE(
        sys.SendMessageTimeoutA(kBroadcast, hidden.watched, 3, 0, SMTO_ABORTIFHUNG, 2000, &result),
        0);
    EXPECT_EQ(hidden.seen, std::vector<toolkit::WPARAM>{3});
    EXPECT_FALSE(hidden.visible());
}

} // namespace
} // namespace platform::win32::test
