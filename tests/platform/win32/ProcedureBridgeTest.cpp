// Subclassing a form's real window with procedures written the client's way (the toolkit's
// types, the compiler's calling convention) through the real GetWindowLongA, SetWindowLongA and
// CallWindowProcA.

#include "Win32Fixture.h"
#include "toolkit/Form.h"

#include <vector>

namespace platform::win32::test {
namespace {

constexpr toolkit::UINT kProbe = WM_APP + 7;

// A form that answers the probe message with a value made of its arguments.
class AnsweringForm : public toolkit::Form {
public:
    AnsweringForm() : toolkit::Form({"Bridge", 3000, 2000, toolkit::IconId::Normal}) {}

private:
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                        toolkit::LRESULT& result) override {
        if (msg != kProbe) {
            return false;
        }
        result =
            static_cast<toolkit::LRESULT>(wParam * 1000 + static_cast<toolkit::WPARAM>(lParam));
        return true;
    }
};

toolkit::LONG_PTR g_outerPrevious = 0;
toolkit::LONG_PTR g_innerPrevious = 0;
std::vector<std::string> g_calls;

toolkit::LRESULT innerProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                           toolkit::LPARAM lParam) {
    if (msg == kProbe) {
        g_calls.push_back("inner");
    }
    return toolkit::system().CallWindowProcA(g_innerPrevious, hWnd, msg, wParam, lParam);
}

toolkit::LRESULT outerProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                           toolkit::LPARAM lParam) {
    if (msg == kProbe) {
        g_calls.push_back("outer");
        // A procedure that changes what it passes on: the next one sees the change.
        wParam += 1;
    }
    return toolkit::system().CallWindowProcA(g_outerPrevious, hWnd, msg, wParam, lParam);
}

class ProcedureBridgeTest : public Win32Fixture {
protected:
    void SetUp() override { g_calls.clear(); }
};

TEST_F(ProcedureBridgeTest, ChainedClientProceduresSeeEveryMessageAndPassResultsBack) {
    AnsweringForm form;
    const toolkit::HWND hWnd = form.hWnd();
    toolkit::System& sys = toolkit::system();
    const toolkit::LONG_PTR toolkitProc = sys.GetWindowLongA(hWnd, GWL_WNDPROC);
    ASSERT_NE(toolkitProc, 0);

    g_innerPrevious =
        sys.SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<toolkit::LONG_PTR>(&innerProc));
    EXPECT_EQ(g_innerPrevious, toolkitProc);
    g_outerPrevious =
        sys.SetWindowLongA(hWnd, GWL_WNDPROC, reinterpret_cast<toolkit::LONG_PTR>(&outerProc));
    EXPECT_EQ(g_outerPrevious, reinterpret_cast<toolkit::LONG_PTR>(&innerProc));
    EXPECT_EQ(sys.GetWindowLongA(hWnd, GWL_WNDPROC),
              reinterpret_cast<toolkit::LONG_PTR>(&outerProc));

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
    toolkit::System& sys = toolkit::system();
    g_innerPrevious = sys.SetWindowLongA(first.hWnd(), GWL_WNDPROC,
                                         reinterpret_cast<toolkit::LONG_PTR>(&innerProc));
    const toolkit::LONG_PTR secondPrevious = sys.SetWindowLongA(
        second.hWnd(), GWL_WNDPROC, reinterpret_cast<toolkit::LONG_PTR>(&innerProc));
    // Both windows have the same class procedure before, so one previous value serves both.
    EXPECT_EQ(secondPrevious, g_innerPrevious);
    PostMessageW(systemWindow(first.hWnd()), kProbe, 1, 1);
    PostMessageW(systemWindow(second.hWnd()), kProbe, 2, 2);
    EXPECT_TRUE(pumpUntil([] { return g_calls.size() == 2; }));
}

} // namespace
} // namespace platform::win32::test
