// Subclassing a form's real window with procedures written the client's way (the toolkit's
// types, the compiler's calling convention) through the real GetWindowLongA, SetWindowLongA and
// CallWindowProcA.

#include "Win32Fixture.h"
#include "toolkit/Form.h"

#include <vector>

namespace win32::test {
namespace {

constexpr tk::UINT kProbe = WM_APP + 7;

// A form that answers the probe message with a value made of its arguments.
class AnsweringForm : public tk::Form {
public:
    AnsweringForm() : tk::Form({"Bridge", 3000, 2000, tk::IconId::Normal}) {}

private:
    bool onOtherMessage(tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam,
                        tk::LRESULT& result) override {
        if (msg != kProbe) {
            return false;
        }
        result = static_cast<tk::LRESULT>(wParam * 1000 + static_cast<tk::WPARAM>(lParam));
        return true;
    }
};

tk::LONG_PTR g_outerPrevious = 0;
tk::LONG_PTR g_innerPrevious = 0;
std::vector<std::string> g_calls;

tk::LRESULT innerProc(tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) {
    if (msg == kProbe) {
        g_calls.push_back("inner");
    }
    return tk::system().CallWindowProcA(g_innerPrevious, hWnd, msg, wParam, lParam);
}

tk::LRESULT outerProc(tk::HWND hWnd, tk::UINT msg, tk::WPARAM wParam, tk::LPARAM lParam) {
    if (msg == kProbe) {
        g_calls.push_back("outer");
        // A procedure that changes what it passes on: the next one sees the change.
        wParam += 1;
    }
    return tk::system().CallWindowProcA(g_outerPrevious, hWnd, msg, wParam, lParam);
}

class ProcedureBridgeTest : public Win32Fixture {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(ProcedureBridgeTest, ChainedClientProceduresSeeEveryMessageAndPassResultsBack) {
    AnsweringForm form;
    const tk::HWND hWnd = form.hWnd();
    tk::System& sys = tk::system();
    const tk::LONG_PTR toolkitProc = sys.GetWindowLongA(hWnd, GWL_WNDPROC);
    ASSERT_NE(toolkitProc, 0);

    g_innerPrevious =
        sys.SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<tk::LONG_PTR>(&innerProc));
    EXPECT_EQ(g_innerPrevious, toolkitProc);
    g_outerPrevious =
        sys.SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<tk::LONG_PTR>(&outerProc));
    EXPECT_EQ(g_outerPrevious, reinterpret_cast<tk::LONG_PTR>(&innerProc));
    EXPECT_EQ(sys.GetWindowLongA(hWnd, GWL_WNDPROC), reinterpret_cast<tk::LONG_PTR>(&outerProc));

    // Sent by the system's own SendMessage: the arguments arrive whole, the stack survives
    // both client procedures, and the form's answer comes back unchanged.
    const LRESULT answer = SendMessageW(systemWindow(hWnd), kProbe, 41, 7);
    EXPECT_EQ(answer, 42 * 1000 + 7);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"outer", "inner"}));

    // Taking the subclasses out again puts the toolkit's procedure back, which is the
    // Unicode one the window was made with.
    sys.SetWindowLongA(hWnd, GWL_WNDPROC, g_outerPrevious);
    sys.SetWindowLongA(hWnd, GWL_WNDPROC, g_innerPrevious);
    EXPECT_EQ(sys.GetWindowLongA(hWnd, GWL_WNDPROC), toolkitProc);
    EXPECT_TRUE(IsWindowUnicode(systemWindow(hWnd)));
    g_calls.clear();
    EXPECT_EQ(SendMessageW(systemWindow(hWnd), kProbe, 3, 4), 3004);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ProcedureBridgeTest, OneClientProcedureServesSeveralWindows) {
    AnsweringForm first;
    AnsweringForm second;
    tk::System& sys = tk::system();
    g_innerPrevious =
        sys.SetWindowLongA(first.hWnd(), GWL_WNDPROC, reinterpret_cast<tk::LONG_PTR>(&innerProc));
    const tk::LONG_PTR secondPrevious =
        sys.SetWindowLongA(second.hWnd(), GWL_WNDPROC, reinterpret_cast<tk::LONG_PTR>(&innerProc));
    // Both windows have the same class procedure before, so one previous value serves both.
    EXPECT_EQ(secondPrevious, g_innerPrevious);
    PostMessageW(systemWindow(first.hWnd()), kProbe, 1, 1);
    PostMessageW(systemWindow(second.hWnd()), kProbe, 2, 2);
    EXPECT_TRUE(pumpUntil([] { return g_calls.size() == 2; }));
}

} // namespace
} // namespace win32::test
