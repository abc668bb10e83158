// What every implementation of the toolkit seam must do. The same tests run against the
// simulated platform, GTK (under Xvfb) and Win32 (under Wine); timings are generous bounds, never
// exact periods, since real message loops only promise an interval as the least time between
// two events.

#include "ContractHarness.h"
#include "toolkit/Control.h"
#include "toolkit/Error.h"
#include "toolkit/Form.h"
#include "toolkit/Inet.h"
#include "toolkit/Menu.h"
#include "toolkit/Platform.h"
#include "toolkit/Timer.h"
#include "toolkit/TransferBounds.h"
#include "toolkit/WebBrowser.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace toolkit::test {
namespace {

// A form that records its events.
class ProbeForm : public toolkit::Form {
public:
    // The size is in twips and matches the browser's below, so the browser covers the whole client
    // area. The geometry test repeats 3000 and 2000 to work out the expected pixels, so the
    // numbers must change together.
    ProbeForm() : toolkit::Form({"Contract probe", 3000, 2000, toolkit::IconId::Normal}) {}

    // The three timers stay quiet until a test calls setEnabled(true), so a test that waits for
    // other events does not find ticks among them. Each handler records its name, which lets the
    // tests compare both the counts and the order of arrival.
    toolkit::Timer fast{*this, 100, false, [this] { events.push_back("fast"); }};
    toolkit::Timer slow{*this, 250, false, [this] { events.push_back("slow"); }};
    // Acts as a one-shot: the handler switches its own timer off before it starts the other. This
    // makes a handler change timers, itself included, while a tick is still being delivered.
    toolkit::Timer starter{*this, 50, false, [this] {
                               starter.setEnabled(false);
                               fast.setEnabled(true);
                           }};
    toolkit::Inet inet{*this};
    toolkit::WebBrowser browser{*this, 0, 0, 3000, 2000};
    toolkit::Menu menu{*this, "&Menu", [this] { events.push_back("menu"); }};
    // Takes a reference to the menu, so it has to stay declared after it: members are constructed
    // in the order of their declaration.
    toolkit::MenuItem item{menu, "&Item", [this] { events.push_back("item"); }};

    // One log shared by the timers, the menu and the item, in order of arrival. Tests clear it
    // when they want to see only what follows.
    std::vector<std::string> events;
    int loads = 0;
    int resizes = 0;
    // The answer onQueryUnload gives to the next close: 0 lets it go on, -1 refuses it. Tests set
    // it before they post the close message.
    std::int16_t cancelClose = 0;
    std::vector<std::int16_t> queryModes;
    int unloads = 0;
    // Starts below zero so that a test can wait for mouseX >= 0 as the sign that a mouse message
    // has arrived; the positions the tests post are positive.
    float mouseX = -1;

    long count(const std::string& what) const {
        return std::count(events.begin(), events.end(), what);
    }

private:
    void onLoad() override { ++loads; }
    void onResize() override { ++resizes; }
    // Records the mode before it answers, so a refused close leaves its trace too. The tests wait
    // on that trace, since a refused close changes nothing else they could see.
    void onQueryUnload(std::int16_t& cancel, std::int16_t mode) override {
        queryModes.push_back(mode);
        cancel = cancelClose;
    }
    void onUnload(std::int16_t&) override { ++unloads; }
    // Keeps x in twips as the form reports it, so tests multiply the posted pixel value by
    // twipsPerPixelX() before they compare.
    void onMouseMove(std::int16_t, std::int16_t, float x, float) override { mouseX = x; }
};

// A browser's events as they came, each answered as a browser without events would be.
class RecordingEvents : public toolkit::BrowserEvents {
public:
    bool BeforeNavigate2(const std::string&, bool) override { return true; }
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest&) override {
        return nullptr;
    }
    // The failure is stored before the callback runs, because the callback may load another page
    // into the same browser and whatever follows from that must find this failure already in the
    // list. An empty std::function throws when called, hence the check.
    void NavigateError(const toolkit::LoadFailure& failure) override {
        failures.push_back(failure);
        if (onError) {
            onError(failure);
        }
    }
    void TitleChange(const std::string&) override {}
    void WindowClosing() override {}
    bool permissionRequested(const std::string&, toolkit::Permission) override { return false; }
    // Keeps each address and not just a count, so a test can tell which page was reported as shown
    // and that it was reported once.
    void NavigateComplete2(const std::string& url) override { completed.push_back(url); }
    bool browserKeyPressed(toolkit::BrowserKey) override { return true; }
    void zoomChanged(int) override {}
    void WindowSetWidth(int) override {}
    void WindowSetHeight(int) override {}
    void NotificationClicked() override {}

    std::vector<toolkit::LoadFailure> failures;
    std::vector<std::string> completed;
    std::function<void(const toolkit::LoadFailure&)> onError;
};

// A subclass procedure that counts what it sees and passes everything on.
toolkit::LONG_PTR g_previous = 0;
// The window procedure is a plain function pointer and has no object to keep state in, so the
// messages and the previous procedure are globals. The test that uses them resets both before it
// installs the procedure.
std::vector<toolkit::UINT> g_seen;

// Passes each message to g_previous with its arguments unchanged and hands back that procedure's
// result, so the form behaves as if nothing stood in between. g_previous must hold the form's own
// procedure before this one is installed.
toolkit::LRESULT countingProc(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                              toolkit::LPARAM lParam) {
    g_seen.push_back(msg);
    return toolkit::system().CallWindowProcA(g_previous, hWnd, msg, wParam, lParam);
}

// A form that records the registered messages it is sent.
class MessageProbe : public toolkit::Form {
public:
    MessageProbe()
        : toolkit::Form({"Contract message probe", 3000, 2000, toolkit::IconId::Normal}) {}

    // Zero means nothing is watched. It cannot be mistaken for a registered message, since
    // RegisterWindowMessage returns zero only when it fails.
    toolkit::UINT watched = 0;
    std::vector<toolkit::WPARAM> seen;

private:
    // Answers the watched message itself: true with a result of 0 ends the handling here, while
    // false leaves any other message to the form's usual treatment. Just wParam is kept, which is
    // where the broadcast test puts its 7.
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

// A form that records how it was made the active window, and lets the platform do the rest.
class ActivationProbe : public toolkit::Form {
public:
    explicit ActivationProbe(const char* caption)
        : toolkit::Form({caption, 3000, 2000, toolkit::IconId::Normal}) {}

    std::vector<toolkit::WPARAM> activations;

private:
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM,
                        toolkit::LRESULT&) override {
        // WM_ACTIVATE carries the kind of activation in the low word of wParam and the minimised
        // state in the high word. Without the mask, a minimised window losing activation would
        // differ from WA_INACTIVE and be recorded as activated.
        if (msg == toolkit::WM_ACTIVATE && (wParam & 0xFFFF) != toolkit::WA_INACTIVE) {
            activations.push_back(wParam & 0xFFFF);
        }
        // Returns false even for a recorded message, so the platform still does its own work for
        // the activation, such as setting the focus.
        return false;
    }
};

// The tray icon record of a form, as the client fills it.
toolkit::NOTIFYICONDATAA_V1 iconRecord(toolkit::Form& form) {
    // Zeroed first, so the fields not set below are empty and hold no stray bytes.
    toolkit::NOTIFYICONDATAA_V1 record{};
    // The shell tells the versions of this record apart by cbSize, so it must be the size of this
    // very type. The balloon record below is a longer one with its own size.
    record.cbSize = sizeof record;
    record.hWnd = form.hWnd();
    // The window handle and this number together name the icon. The balloon record uses the same
    // pair, which is how a balloon finds the icon it belongs to.
    record.uID = 1;
    record.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON | toolkit::NIF_TIP;
    // Events of the icon come back to the form as this message, with the icon's number in wParam
    // and the event in lParam. A form that handles mouse moves thus reads the event as an x
    // coordinate.
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    record.hIcon = form.icon();
    std::strcpy(record.szTip, "Contract");
    return record;
}

toolkit::NOTIFYICONDATAA_V2 balloonRecord(toolkit::Form& form, const char* title,
                                          const char* text) {
    toolkit::NOTIFYICONDATAA_V2 record{};
    record.cbSize = sizeof record;
    record.hWnd = form.hWnd();
    record.uID = 1;
    // With NIF_INFO alone the call touches just the balloon; the icon, tip and callback keep what
    // iconRecord gave them, even though some of those fields are filled here.
    record.uFlags = toolkit::NIF_INFO;
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    record.hIcon = form.icon();
    record.uTimeout = 30000;
    // Title and text must fit the record's arrays with their NUL; the callers pass short literals.
    // Two empty strings make a record that withdraws the balloon.
    std::strcpy(record.szInfoTitle, title);
    std::strcpy(record.szInfo, text);
    // NIIF_NOSOUND keeps the balloons silent while the tests run.
    record.dwInfoFlags = toolkit::NIIF_INFO | toolkit::NIIF_NOSOUND;
    return record;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own harness and no
// state carried over in it. Forms are locals of the test body and are therefore gone before the
// harness is destroyed.
class Contract : public ::testing::Test {
protected:
    std::unique_ptr<ContractHarness> harness = makeHarness();

    // True when a call that returned `result` is one of a placeholder, and the case is skipped.
    bool placeholder(toolkit::LRESULT result) {
        // Zero alone is not enough to skip. On a platform that really implements the call it means
        // failure, so the test goes on and its EXPECT_NE reports it.
        return result == 0 && harness->notificationCallsArePlaceholders();
    }
};

TEST_F(Contract, AFormUsedBeforeItIsLoadedIsLoadedHiddenWithItsLoad) {
    ProbeForm form;
    // Construction alone must not load the form. Reading the caption on the next line is the first
    // use, and that is what loads it.
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.caption(), "Contract probe");
    EXPECT_TRUE(form.isLoaded());
    // Checked here and again at the end: show() and hide() work on the form already loaded, and
    // hiding it is not an unload.
    EXPECT_EQ(form.loads, 1);
    EXPECT_FALSE(form.visible());
    form.show();
    EXPECT_TRUE(form.visible());
    form.hide();
    EXPECT_FALSE(form.visible());
    EXPECT_EQ(form.loads, 1);
}

TEST_F(Contract, ALineOfTheSupportLogNeverStopsTheClient) {
    ProbeForm form;
    form.load();
    // Whatever the text, and wherever the platform keeps its log, the call returns and the
    // program goes on.
    for (const std::string& line :
         {std::string("start: a contract probe"), std::string(), std::string("two\nlines\r\n"),
          std::string(20000, 'x'), std::string("页面无法加载")}) {
        // The texts cover an ordinary line, an empty one, line breaks of both kinds, one far
        // longer than a usual buffer and one outside ASCII.
        EXPECT_NO_THROW(toolkit::platform().logEvent(line));
    }
    EXPECT_TRUE(form.isLoaded());
}

TEST_F(Contract, TimersFireAtTheirIntervalsAndStopWhenSwitchedOff) {
    ProbeForm form;
    form.load();
    form.fast.setEnabled(true);
    form.slow.setEnabled(true);
    // Never before its interval: a loaded machine may hold a tick back, never bring it forward.
    harness->pump(1100);
    // The most ticks that fit in 1100 ms: 1100 / 100 = 11 for the fast timer, and 1100 / 250 =
    // 4.4, so 4, for the slow one. One tick more would mean that an interval was cut short.
    EXPECT_LE(form.count("fast"), 11);
    EXPECT_LE(form.count("slow"), 4);
    // Again and again: how soon depends on how busy the machine is, so the ticks are waited for.
    EXPECT_TRUE(harness->pumpUntil(
        [&] { return form.count("fast") >= 5 && form.count("slow") >= 2; }, 30000));
    // An assertion and not an expectation, because front() on an empty vector is undefined.
    ASSERT_FALSE(form.events.empty());
    // Both timers were switched on together, so the 100 ms one has to come before the 250 ms one.
    EXPECT_EQ(form.events.front(), "fast");

    form.fast.setEnabled(false);
    form.slow.setEnabled(false);
    // Cleared after both timers are off, so the ticks of the first half do not count. The 600 ms
    // that follow would hold six fast ticks and two slow ones if either still ran.
    form.events.clear();
    harness->pump(600);
    EXPECT_TRUE(form.events.empty());
}

TEST_F(Contract, ATimerSwitchedOnByAHandlerFires) {
    ProbeForm form;
    form.load();
    form.starter.setEnabled(true);
    // Two ticks and not one: the timer switched on inside a handler must go on repeating. They are
    // due about 250 ms in, 50 for the starter and twice 100, so 3000 leaves ample room.
    EXPECT_TRUE(harness->pumpUntil([&] { return form.count("fast") >= 2; }, 3000));
    EXPECT_FALSE(form.starter.enabled());
}

TEST_F(Contract, MessagesPassThroughTheWindowProcedureSlot) {
    ProbeForm form;
    // There is no load() before this: asking for the handle counts as a use and has to load the
    // form, or there would be no window to post to.
    const toolkit::HWND hWnd = form.hWnd();
    toolkit::System& sys = toolkit::system();
    g_seen.clear();
    // Read and stored before the slot is changed, since countingProc forwards to g_previous from
    // the first message it gets. GetWindowLong gives zero on failure, so the assertion below stops
    // the test before a useless value is used.
    g_previous = sys.GetWindowLongA(hWnd, toolkit::GWL_WNDPROC);
    ASSERT_NE(g_previous, 0);
    const toolkit::LONG_PTR replaced = sys.SetWindowLongA(
        hWnd, toolkit::GWL_WNDPROC, reinterpret_cast<toolkit::LONG_PTR>(&countingProc));
    // SetWindowLong returns the value it replaced, so the two ways of learning the old procedure
    // must agree.
    EXPECT_EQ(replaced, g_previous);
    EXPECT_EQ(sys.GetWindowLongA(hWnd, toolkit::GWL_WNDPROC),
              reinterpret_cast<toolkit::LONG_PTR>(&countingProc));

    // A tray callback: the mouse message in place of the x coordinate.
    harness->post(hWnd, toolkit::WM_MOUSEMOVE, 1, toolkit::WM_RBUTTONDOWN);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.mouseX >= 0; }, 3000));
    // WM_RBUTTONDOWN is 0x0204, which is 516. It sits in the low word of lParam, where a mouse
    // message keeps x, and the form turns pixels into twips: at 15 twips a pixel, 516 becomes
    // 7740.
    EXPECT_FLOAT_EQ(form.mouseX, 516.0f * toolkit::platform().twipsPerPixelX());
    // The move has to be seen by the installed procedure as well as by the form, which shows that
    // the message went through the slot and did not reach the form by another way.
    EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), toolkit::WM_MOUSEMOVE), g_seen.end());

    // Timer ticks pass through the slot too, so a subclass sees everything.
    form.fast.setEnabled(true);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.count("fast") >= 1; }, 3000));
    EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), toolkit::WM_TIMER), g_seen.end());
    // The timer is stopped and the form's own procedure put back before the form goes away, so
    // that its teardown no longer runs through the counting procedure.
    form.fast.setEnabled(false);
    sys.SetWindowLongA(hWnd, toolkit::GWL_WNDPROC, g_previous);
}

TEST_F(Contract, ACloseRequestRunsQueryUnloadThenUnloadUnlessCancelled) {
    ProbeForm form;
    form.show();
    // Any close is refused from here on, until the value is set back to 0 for the second request.
    form.cancelClose = -1;
    harness->post(form.hWnd(), toolkit::WM_CLOSE, 0, 0);
    // post() only queues the message, so the test waits for the question to be asked. The unload
    // count and loaded state can be checked right after, as a refused close must go no further.
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.queryModes.empty(); }, 3000));
    // WM_CLOSE stands for the user closing the window, and the form must be told that reason
    // rather than the one for an unload by the program.
    EXPECT_EQ(form.queryModes.front(), toolkit::vbFormControlMenu);
    EXPECT_EQ(form.unloads, 0);
    EXPECT_TRUE(form.isLoaded());

    form.cancelClose = 0;
    harness->post(form.hWnd(), toolkit::WM_CLOSE, 0, 0);
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.isLoaded(); }, 3000));
    EXPECT_EQ(form.unloads, 1);

    // The client's own unload names its reason, and a later use loads the form anew.
    form.show();
    // The same C++ object is used again after its unload: show() makes a new window and runs
    // onLoad a second time.
    EXPECT_EQ(form.loads, 2);
    // Unlike the posted close, this call does its work before it returns, so the results are
    // checked without pumping. cancelClose is still 0, so the form agrees.
    form.unload();
    EXPECT_EQ(form.queryModes.back(), toolkit::vbFormCode);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(Contract, MinimisingRaisesResizeAndRestoringKeepsAHiddenWindowHidden) {
    ProbeForm form;
    form.show();
    // State 1 is minimised and 0 is normal. The change may take effect only once messages have
    // run, hence the wait.
    form.setWindowState(1);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.windowState() == 1; }, 3000));
    // At least one and not exactly one: a platform may report several size changes on the way to
    // the minimised state.
    EXPECT_GE(form.resizes, 1);
    form.setWindowState(0);
    // Hidden at once, while the restore may still be under way. A restore that completes late must
    // not bring the window back on screen.
    form.hide();
    // The result is left unused because the expectation below checks the same state and shows the
    // value when it is wrong.
    harness->pumpUntil([&] { return form.windowState() == 0; }, 3000);
    EXPECT_EQ(form.windowState(), 0);
    EXPECT_FALSE(form.visible());
}

TEST_F(Contract, MenuCommandsAndThePopupOpeningReachTheirHandlers) {
    ProbeForm form;
    form.load();
    // Commands arrive as WM_COMMAND with the item's id; the platform numbers nothing itself.
    harness->post(form.hWnd(), toolkit::WM_COMMAND, form.item.commandId(), 0);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.count("item") == 1; }, 3000));
    // A disabled item cannot be picked from the menu, but its command can still be posted. The
    // form has to drop it by looking at the item's state.
    form.item.setEnabled(false);
    harness->post(form.hWnd(), toolkit::WM_COMMAND, form.item.commandId(), 0);
    // Nothing will happen that could be waited for, so the loop runs for a fixed time to give a
    // wrong command the chance to arrive.
    harness->pump(200);
    EXPECT_EQ(form.count("item"), 1);
}

TEST_F(Contract, TheTransferControlRunsOneGetAtATime) {
    ProbeForm form;
    form.load();
    // The 700 ms delay keeps the transfer open, so the second Execute surely meets a busy control.
    // The refused call must leave the first transfer alone, whose ten digits are read below.
    form.inet.Execute(harness->httpBase() + "slow?ms=700&n=10");
    EXPECT_TRUE(form.inet.StillExecuting());
    EXPECT_THROW(form.inet.Execute(harness->httpBase() + "empty"), toolkit::Error);
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 15000));
    EXPECT_EQ(form.inet.GetChunk(5000), "0123456789");
    // GetChunk takes what it returns out of the buffer, so after ten bytes of ten the next call
    // gives an empty string and not the body again.
    EXPECT_EQ(form.inet.GetChunk(5000), "");
}

TEST_F(Contract, GetChunkGivesAtMostTheSizeAskedAndTheRestNext) {
    ProbeForm form;
    form.load();
    form.inet.Execute(harness->httpBase() + "body?n=6000");
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 15000));
    // The body is the ten digits repeated, so its first 12 characters are 0123456789 and then 01.
    // Of 6000 bytes the first call gives 5000 and the second the remaining 1000, although it asks
    // for 5000 as well.
    const std::string first = form.inet.GetChunk(5000);
    EXPECT_EQ(first.size(), 5000u);
    EXPECT_EQ(first.substr(0, 12), "012345678901");
    EXPECT_EQ(form.inet.GetChunk(5000).size(), 1000u);
}

TEST_F(Contract, EmptyBodiesErrorStatusesAndRefusedConnectionsEndQuietly) {
    ProbeForm form;
    form.load();
    struct Case {
        std::string url;
        std::size_t bytes;
    };
    const std::vector<Case> cases = {
        {harness->httpBase() + "empty", 0},
        {harness->httpBase() + "status?code=500&n=7", 7},
        {harness->refusedUrl(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // One control runs the cases in turn, so each of them also shows that the one before left
        // the control ready for another transfer.
        form.inet.Execute(c.url);
        ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 30000));
        std::string body;
        // Reading after a failed transfer must give an empty string and not raise an error,
        // because a caller that polls has no other step between the end of the transfer and the
        // read.
        EXPECT_NO_THROW(body = form.inet.GetChunk(5000));
        EXPECT_EQ(body.size(), c.bytes);
    }
}

// Long enough for any transfer to end by its total time-out on a loaded machine.
constexpr int kTransferEndsMs = toolkit::kTransferTotalMs + 3000;

TEST_F(Contract, TheBodyLimitCutsABodyThereAndEndsTheTransfer) {
    ProbeForm form;
    form.load();
    // Set once and kept for the transfers that follow. The cases lie above the limit, exactly on
    // it, below it, far above it, and in a body that never ends by itself.
    form.inet.setBodyLimit(5000);
    struct Case {
        std::string url;
        std::size_t bytes;
    };
    const std::vector<Case> cases = {
        {harness->httpBase() + "body?n=6000", 5000}, {harness->httpBase() + "body?n=5000", 5000},
        {harness->httpBase() + "body?n=40", 40},     {harness->httpBase() + "body?n=4000000", 5000},
        {harness->httpBase() + "endless", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        form.inet.Execute(c.url);
        ASSERT_TRUE(
            harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
        // Asks for more than the limit, so a control that kept too much would show it here: a body
        // of 6000 would come back whole and not as 5000.
        const std::string body = form.inet.GetChunk(6000);
        EXPECT_EQ(body.size(), c.bytes);
        EXPECT_EQ(body.substr(0, 12), std::string("012345678901").substr(0, c.bytes));
        // Nothing may be left over: the bytes beyond the limit are dropped, not held back for the
        // next read.
        EXPECT_EQ(form.inet.GetChunk(6000), "");
    }
}

TEST_F(Contract, AMisbehavingServerEndsTheTransferWithAnEmptyBodyWithinItsBounds) {
    ProbeForm form;
    form.load();
    form.inet.setBodyLimit(5000);
    // Each path makes the server fail in another way: silence, a stop or a reset after some bytes,
    // a trickle, broken framing, and redirects without end or one more than are followed.
    const std::vector<std::string> faults = {
        "hang",        "stall?n=100",
        "reset?n=100", "drip?n=100&ms=200",
        "badchunk",    "malformed",
        "loop",        "redirect?n=" + std::to_string(kTransferMaxRedirects + 1),
    };
    for (const std::string& fault : faults) {
        SCOPED_TRACE(fault);
        // Some platforms cannot tell that a chunked body was broken off wrongly, so the harness
        // says whether this case means anything here.
        if (fault == "badchunk" && !harness->reportsBrokenChunking()) {
            continue;
        }
        form.inet.Execute(harness->httpBase() + fault);
        ASSERT_TRUE(
            harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
        // Bytes that came before the fault are thrown away. After stall?n=100 the caller sees an
        // empty body and not the first 100 bytes, so a partial answer cannot be taken for a whole
        // one.
        EXPECT_EQ(form.inet.GetChunk(5000), "");
        // What the control gave up is closed before the next transfer: the server answers
        // this request and no other.
        form.inet.Execute(harness->httpBase() + "open");
        ASSERT_TRUE(
            harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
        // The body counts the requests the server is still busy with, this one included. A
        // transfer given up but left open would make it 2 or more.
        EXPECT_EQ(form.inet.GetChunk(5000), "1");
    }
}

TEST_F(Contract, TheEndOfATransferSaysWhichAnswerTheBodyCameFromOrThatItFailed) {
    ProbeForm form;
    form.load();
    form.inet.setBodyLimit(5000);
    EXPECT_TRUE(form.inet.outcome().failed()) << "before the first transfer";
    const std::string base = harness->httpBase();
    // A default outcome is the failed one, with no answer behind it. Comparing with it checks that
    // a failure leaves neither a status nor an address of an earlier answer.
    const toolkit::TransferOutcome failed{};
    struct Case {
        std::string url;
        toolkit::TransferOutcome outcome;
        std::size_t bytes;
    };
    // The address expected is that of the answer the body came from, so redirect?n=2 ends as
    // body?n=10. A 401 without a body is not a failure: it has a status, and that is what sets it
    // apart from a refused connection.
    const std::vector<Case> cases = {
        {base + "body?n=10", {200, base + "body?n=10"}, 10},
        {base + "empty", {200, base + "empty"}, 0},
        {base + "status?code=401", {401, base + "status?code=401"}, 0},
        {base + "status?code=500&n=7", {500, base + "status?code=500&n=7"}, 7},
        // A body cut at the limit still came from that answer.
        {base + "status?code=500&n=6000", {500, base + "status?code=500&n=6000"}, 5000},
        {base + "redirect?n=2", {200, base + "body?n=10"}, 10},
        {harness->refusedUrl(), failed, 0},
        // Answered after the first-byte bound: a time-out.
        {base + "hang", failed, 0},
        {base + "loop", failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        form.inet.Execute(c.url);
        // Never the last transfer's outcome: a failure while this one runs, or its own once it
        // ended. A platform that transfers on a thread of its own may have ended a quick one on
        // loopback before the first look; the running state is read after the outcome, so that
        // a transfer seen running was running when its outcome was read.
        const toolkit::TransferOutcome early = form.inet.outcome();
        const bool running = form.inet.StillExecuting();
        // Guards against a stale result: after a case that ended with 200, a caller who looks too
        // early must not read that 200 as the answer to the new request.
        EXPECT_TRUE(early.failed() || (!running && early == c.outcome)) << "at the start";
        ASSERT_TRUE(
            harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
        const toolkit::TransferOutcome outcome = form.inet.outcome();
        EXPECT_EQ(outcome.status, c.outcome.status);
        EXPECT_EQ(outcome.url, c.outcome.url);
        // The outcome was read first and must not use up the body: status and address describe the
        // answer while GetChunk still hands out its bytes.
        EXPECT_EQ(form.inet.GetChunk(6000).size(), c.bytes);
    }
}

// What a loaded machine may add to a bound.
constexpr long kBoundMarginMs = 1500;

TEST_F(Contract, ASlowAnswerInsideTheBoundsCountsAndOneBeyondThemEndsWithinThem) {
    ProbeForm form;
    form.load();
    form.inet.setBodyLimit(5000);
    const std::string base = harness->httpBase();
    struct Case {
        std::string url;
        int status;
        std::size_t bytes;
        long boundMs;
    };
    // The delays are chosen against the bounds. The drip would need 200 x 150 ms = 30 s to finish,
    // and the two steps of the goto case need 6 + 6 = 12 s together, although each step alone
    // starts in time.
    const std::vector<Case> cases = {
        // A help desk at peak load: its answer begins after several seconds.
        {"slow?ms=5000&n=10", 200, 10, toolkit::kTransferTotalMs},
        // Begun too late: the first-byte bound.
        {"slow?ms=9500&n=10", toolkit::TransferOutcome::kTransferFailed, 0,
         toolkit::kTransferFirstByteMs},
        // A byte every 150 ms: cut by the low-speed window or the total bound.
        {"drip?n=200&ms=150", toolkit::TransferOutcome::kTransferFailed, 0,
         toolkit::kTransferTotalMs},
        {"stall?n=100", toolkit::TransferOutcome::kTransferFailed, 0, toolkit::kTransferTotalMs},
        // Each answer begins in time, but the second ends after the total bound.
        {"goto?ms=6000&to=slow?ms=6000", toolkit::TransferOutcome::kTransferFailed, 0,
         toolkit::kTransferTotalMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A steady clock, since a change of the system time during a transfer would spoil the
        // measurement. It starts before Execute so that connecting counts towards the bound.
        const auto start = std::chrono::steady_clock::now();
        form.inet.Execute(base + c.url);
        ASSERT_TRUE(
            harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        // Checks just the upper end. For the failing cases it shows that the bound itself ended
        // the transfer, since the wait above would allow longer than that.
        EXPECT_LE(tookMs, c.boundMs + kBoundMarginMs);
        EXPECT_EQ(form.inet.outcome().status, c.status);
        EXPECT_EQ(form.inet.GetChunk(5000).size(), c.bytes);
    }
}

TEST_F(Contract, AFewRedirectsAreFollowed) {
    ProbeForm form;
    form.load();
    // Exactly as many redirects as are allowed. Together with the case of one more in the fault
    // list it pins the limit from both sides; the chain ends at the ten-digit body.
    form.inet.Execute(harness->httpBase() + "redirect?n=" + std::to_string(kTransferMaxRedirects));
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, kTransferEndsMs));
    EXPECT_EQ(form.inet.GetChunk(5000), "0123456789");
}

TEST_F(Contract, AnHttpsTransferRefusesACertificateNobodyVouchesForAndEndsEmpty) {
    const std::string untrusted = harness->untrustedHttpsBase();
    // An empty address is how the harness says that transfers have no TLS here; without this check
    // the test would ask for a URL with no host.
    if (untrusted.empty()) {
        GTEST_SKIP() << "this platform's transfers have no TLS";
    }
    ProbeForm form;
    // Refused like an unreachable server: the poll reads an empty answer, nothing waits, and
    // the control takes the next request at once.
    form.inet.Execute(untrusted + "body?n=10");
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 30000));
    EXPECT_EQ(form.inet.GetChunk(5000), "");
    form.inet.Execute(harness->httpBase() + "body?n=10");
    ASSERT_TRUE(harness->pumpUntil([&] { return !form.inet.StillExecuting(); }, 30000));
    EXPECT_EQ(form.inet.GetChunk(5000).size(), 10u);
}

TEST_F(Contract, TheBrowserLoadsAPageAndReportsItsTitle) {
    if (!harness->rendersPages()) {
        GTEST_SKIP() << "this platform's browser renders no pages";
    }
    ProbeForm form;
    form.show();
    // Empty before the first page, which is what makes a title that is no longer empty a usable
    // sign that the page has arrived.
    EXPECT_EQ(form.browser.LocationName(), "");
    form.browser.Navigate(pageUrl(harness->httpBase(), "客服-管理端"));
    ASSERT_TRUE(
        harness->pumpUntil([&] { return !form.browser.LocationName().empty(); }, kPatienceMs));
    EXPECT_EQ(form.browser.LocationName(), "客服-管理端");
}

TEST_F(Contract, TheBrowserShowsAPageOfTheClientsOwnAndReportsItsTitle) {
    ProbeForm form;
    form.show();
    // The page carries characters of the caption's language, so it must arrive as UTF-8.
    const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                             "<title>服务器地址有误 - local</title></head>"
                             "<body><p>Orvane在线客服客户端</p></body></html>";
    // Called before the skip, so a platform that renders nothing still has to accept the page
    // without an error.
    EXPECT_NO_THROW(form.browser.showHtml(html));
    if (!harness->rendersPages()) {
        GTEST_SKIP() << "this platform's browser renders no pages";
    }
    ASSERT_TRUE(
        harness->pumpUntil([&] { return !form.browser.LocationName().empty(); }, kPatienceMs));
    EXPECT_EQ(form.browser.LocationName(), "服务器地址有误 - local");
}

TEST_F(Contract, TheBrowserReportsAPageThatCannotLoadAndWhy) {
    if (!harness->raisesBrowserEvents()) {
        GTEST_SKIP() << "this browser shows no pages, so it has none to report";
    }
    ProbeForm form;
    RecordingEvents events;
    // Connected before the first Navigate, so no failure can be raised while there is nobody to
    // record it.
    form.browser.setEvents(&events);
    form.show();
    // The handler may load a page of its own into the browser that failed; each failure's
    // page has a title of its own, so that the last one is seen to arrive.
    int shown = 0;
    // Runs inside the browser's own report of the failure, so showHtml is called while that report
    // is still on the stack. A browser must cope with being given a page at that point.
    events.onError = [&](const toolkit::LoadFailure&) {
        form.browser.showHtml("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>own "
                              "page " +
                              std::to_string(++shown) + "</title></head><body></body></html>");
    };
    struct Case {
        std::string url;
        toolkit::LoadError error;
        int status;
    };
    // Status is 0 where no answer came at all. The 503 did bring a page of 10 bytes, yet counts as
    // a failure, with its status passed on so that the two can be told apart.
    std::vector<Case> cases = {
        {harness->refusedUrl(), toolkit::LoadError::CannotConnect, 0},
        {harness->httpBase() + "status?code=503&n=10", toolkit::LoadError::ErrorAnswer, 503},
    };
    if (!harness->untrustedHttpsBase().empty()) {
        cases.push_back({harness->untrustedHttpsBase() + "page?title=Contract",
                         toolkit::LoadError::CertificateUntrusted, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared before Navigate, so that failures[0] belongs to this case and the wait below
        // cannot end on the one before.
        events.failures.clear();
        form.browser.Navigate(c.url);
        ASSERT_TRUE(harness->pumpUntil([&] { return !events.failures.empty(); }, kPatienceMs));
        EXPECT_EQ(events.failures[0].url, c.url);
        EXPECT_EQ(events.failures[0].error, c.error);
        EXPECT_EQ(events.failures[0].status, c.status);
        if (harness->rendersPages()) {
            // The title must carry the current number: after the second failure "own page 1" may
            // still be showing, and waiting for "own page 2" makes sure the new page has come.
            ASSERT_TRUE(harness->pumpUntil(
                [&] { return form.browser.LocationName() == "own page " + std::to_string(shown); },
                kPatienceMs));
        }
        // Checked after the replacement page has loaded, so a second report for the same failure,
        // or one caused by that page, has had time to show up.
        EXPECT_EQ(events.failures.size(), 1u);
    }
    // A page that loads is reported as shown, and the client's own page is not.
    EXPECT_TRUE(events.completed.empty());
    const std::string page = pageUrl(harness->httpBase(), "Contract");
    events.failures.clear();
    form.browser.Navigate(page);
    ASSERT_TRUE(harness->pumpUntil([&] { return !events.completed.empty(); }, kPatienceMs));
    // The whole list is compared: one entry with the address asked for. A second report, or one
    // for a page made with showHtml, would break it.
    EXPECT_EQ(events.completed, std::vector<std::string>{page});
    EXPECT_TRUE(events.failures.empty());
}

TEST_F(Contract, TheBrowsersZoomHoldsForThePagesThatFollowWithinItsBounds) {
    ProbeForm form;
    form.show();
    // Zoom is a percentage, and 100 is where a new browser starts.
    EXPECT_EQ(form.browser.zoom(), 100);
    form.browser.setZoom(150);
    EXPECT_EQ(form.browser.zoom(), 150);
    form.browser.Navigate(pageUrl(harness->httpBase(), "Contract"));
    if (harness->rendersPages()) {
        ASSERT_TRUE(harness->pumpUntil([&] { return form.browser.LocationName() == "Contract"; },
                                       kPatienceMs));
    }
    // Loading a page must not put the zoom back to 100. Where pages are not rendered, the value is
    // still expected to survive the call to Navigate.
    EXPECT_EQ(form.browser.zoom(), 150);
    // Values outside the range are pulled to its nearest end and not refused: 1000 becomes 300 and
    // 10 becomes 50.
    form.browser.setZoom(1000);
    EXPECT_EQ(form.browser.zoom(), 300);
    form.browser.setZoom(10);
    EXPECT_EQ(form.browser.zoom(), 50);
}

// Turns a rectangle into text such as "0,0 320x240" for the messages of failed geometry checks.
std::string describe(const toolkit::PixelRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Puts what the harness measured beside what the toolkit's frame() claims, so a failure message
// shows which of them is off.
std::string describe(const Geometry& geometry, const toolkit::PixelRect& frame) {
    return "client " + std::to_string(geometry.clientWidth) + "x" +
           std::to_string(geometry.clientHeight) + ", browser " + describe(geometry.browser) +
           ", window " + describe(geometry.frame) + ", frame() " + describe(frame);
}

// Exact to the pixel, with no tolerance. It stands in this namespace and not beside PixelRect, so
// GoogleTest's own templates would not find it; the tests compare with == inside EXPECT_TRUE
// instead.
bool operator==(const toolkit::PixelRect& a, const toolkit::PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_F(Contract, AWindowsClientAreaTakesANewSizeAndItsBrowserTheSameWithIt) {
    ProbeForm form;
    form.show();
    // As made, on the screen: the form's client area, with the browser over all of it.
    const int madeWidth = toolkit::twipsToPixelsX(3000);
    const int madeHeight = toolkit::twipsToPixelsY(2000);
    // Measures anew on each call, because it is asked again and again while messages run. A frame
    // without width means that the window is not on the screen yet.
    const auto shown = [&](int width, int height) {
        const Geometry now = harness->geometry(form, form.browser);
        return now.frame.width > 0 && now.clientWidth == width && now.clientHeight == height &&
               now.browser == toolkit::PixelRect{0, 0, width, height};
    };
    // The window manager frames a new window and places it a moment after it is mapped: the
    // window counts as placed once its frame is there and the toolkit says the same.
    ASSERT_TRUE(harness->pumpUntil(
        [&] {
            // A frame larger than the client area in both directions means the borders and title
            // bar are there. Stopping sooner would record a bare window, and the sizes worked out
            // from it below would be wrong.
            const toolkit::PixelRect frame = harness->geometry(form, form.browser).frame;
            return shown(madeWidth, madeHeight) && frame.width > madeWidth &&
                   frame.height > madeHeight && form.native().frame() == frame;
        },
        kPatienceMs))
        << describe(harness->geometry(form, form.browser), form.native().frame());
    // Read only once the window has settled, since the position and border of both later sizes are
    // derived from it.
    const toolkit::PixelRect before = harness->geometry(form, form.browser).frame;
    struct Size {
        int width, height; // pixels
    };
    // At 15 twips a pixel the form starts 200 pixels wide, so the first size makes it larger and
    // the second makes it smaller again.
    for (const Size size : {Size{320, 240}, Size{160, 120}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Back from pixels to twips, the unit setClientSize and move take: 320 pixels at 15 twips
        // each are 4800.
        const int width =
            static_cast<int>(static_cast<float>(size.width) * harness->platform().twipsPerPixelX());
        const int height = static_cast<int>(static_cast<float>(size.height) *
                                            harness->platform().twipsPerPixelY());
        const int resizes = form.resizes;
        form.setClientSize(width, height);
        // The browser does not follow the form by itself; whoever resizes the form moves the
        // browser too.
        form.browser.move(0, 0, width, height);
        // One resize event for one change of size, raised before setClientSize returns, as no
        // messages have run in between. Moving the browser must not add another.
        EXPECT_EQ(form.resizes, resizes + 1);
        // The frame around the client area stays as it was, and so does its top-left corner;
        // the toolkit's frame() says what the screen shows.
        const toolkit::PixelRect wanted{before.x, before.y, before.width - madeWidth + size.width,
                                        before.height - madeHeight + size.height};
        // Waits until the measured client area, the measured frame and the toolkit's own frame()
        // all agree, since a window manager may apply the change a little later.
        EXPECT_TRUE(harness->pumpUntil(
            [&] {
                return shown(size.width, size.height) &&
                       harness->geometry(form, form.browser).frame == wanted &&
                       form.native().frame() == wanted;
            },
            kPatienceMs))
            << describe(harness->geometry(form, form.browser), form.native().frame()) << "; wanted "
            << describe(wanted);
        EXPECT_TRUE(form.visible());
    }
}

TEST_F(Contract, DescribingTheTrayIconNeverFailsAndLeavesTheIconAsItWas) {
    ProbeForm form;
    form.show();
    toolkit::System& sys = toolkit::system();
    toolkit::Platform& platform = toolkit::platform();
    // Before the icon is there, for an icon of no window, and while it is there.
    platform.describeTrayIcon(form.hWnd(), 1, "有访客等待 - Visitor waiting");
    // A handle that belongs to no form here, with an empty text: the call must simply return, as
    // it has no result through which to report a problem.
    platform.describeTrayIcon(0xDEAD0, 7, "");
    toolkit::NOTIFYICONDATAA_V1 icon = iconRecord(form);
    ASSERT_NE(sys.Shell_NotifyIconA(toolkit::NIM_ADD, &icon), 0);
    platform.describeTrayIcon(form.hWnd(), 1, "在线 - On duty");
    harness->pump(100);
    // Filled again for the new call, so it does not rest on what the last one may have left in the
    // record.
    icon = iconRecord(form);
    // Changing and then deleting work only on an icon that is there, so the two results prove that
    // the descriptions neither removed nor replaced it.
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_MODIFY, &icon), 0);
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_DELETE, &icon), 0);
}

TEST_F(Contract, ABalloonBesideTheIconIsShownReplacedAndWithdrawn) {
    ProbeForm form;
    form.show();
    toolkit::System& sys = toolkit::system();
    toolkit::NOTIFYICONDATAA_V1 icon = iconRecord(form);
    // The icon has to come first: a balloon is a change to an existing icon, sent with NIM_MODIFY,
    // and has nothing to hang on without one.
    ASSERT_NE(sys.Shell_NotifyIconA(toolkit::NIM_ADD, &icon), 0);
    toolkit::NOTIFYICONDATAA_V2 first = balloonRecord(form, "Contract", "first");
    const toolkit::BOOL shown = sys.Shell_NotifyIconA(toolkit::NIM_MODIFY, &first);
    if (placeholder(shown)) {
        // The icon is removed before the skip, because GTEST_SKIP leaves the function and the
        // deletion at the end would not run.
        icon = iconRecord(form);
        sys.Shell_NotifyIconA(toolkit::NIM_DELETE, &icon);
        GTEST_SKIP() << "this platform's Shell_NotifyIconA with the longer record is a "
                        "placeholder that returns 0";
    }
    EXPECT_NE(shown, 0);
    harness->pump(200);
    // Sent without withdrawing the first: a new text for the same icon takes its place.
    toolkit::NOTIFYICONDATAA_V2 second = balloonRecord(form, "Contract", "second");
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_MODIFY, &second), 0);
    harness->pump(200);
    // Empty title and text withdraw the balloon while the icon stays.
    toolkit::NOTIFYICONDATAA_V2 away = balloonRecord(form, "", "");
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_MODIFY, &away), 0);
    // The icon's own record is untouched by the balloon's: the icon changes and goes as before.
    icon = iconRecord(form);
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_MODIFY, &icon), 0);
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_DELETE, &icon), 0);
    EXPECT_TRUE(form.visible());
}

TEST_F(Contract, NoticesOfTwoKindsAreShownAndWithdrawnEachByItsOwnCall) {
    ProbeForm form;
    form.show();
    toolkit::System& sys = toolkit::system();
    toolkit::Platform& platform = toolkit::platform();
    toolkit::NOTIFYICONDATAA_V1 icon = iconRecord(form);
    ASSERT_NE(sys.Shell_NotifyIconA(toolkit::NIM_ADD, &icon), 0);
    toolkit::NOTIFYICONDATAA_V2 visitor = balloonRecord(form, "Contract", "visitor");
    // The same kind of record as for Shell_NotifyIconA, but with a kind beside it, so that the
    // platform can keep the two notices apart if it is able to.
    const toolkit::BOOL shown = platform.showNotice(toolkit::NoticeKind::Visitor, &visitor);
    if (placeholder(shown)) {
        icon = iconRecord(form);
        sys.Shell_NotifyIconA(toolkit::NIM_DELETE, &icon);
        GTEST_SKIP() << "this platform's notices are placeholders that return 0";
    }
    EXPECT_NE(shown, 0);
    // Whether the second replaces the first is the platform's to say (noticesApart); both
    // calls go through either way.
    toolkit::NOTIFYICONDATAA_V2 duty = balloonRecord(form, "Contract", "duty");
    EXPECT_NE(platform.showNotice(toolkit::NoticeKind::Duty, &duty), 0);
    harness->pump(200);
    for (const toolkit::NoticeKind kind :
         {toolkit::NoticeKind::Visitor, toolkit::NoticeKind::Duty}) {
        toolkit::NOTIFYICONDATAA_V2 away = balloonRecord(form, "", "");
        // Each kind is withdrawn under its own name. This must succeed for the visitor notice even
        // where the duty notice has already taken its place.
        EXPECT_NE(platform.showNotice(kind, &away), 0);
    }
    icon = iconRecord(form);
    EXPECT_NE(sys.Shell_NotifyIconA(toolkit::NIM_DELETE, &icon), 0);
}

TEST_F(Contract, AWindowMadeActiveHearsWmActivateHoweverItHappened) {
    ActivationProbe first("Contract first");
    ActivationProbe second("Contract second");
    first.show();
    second.show();
    second.bringToFront();
    ASSERT_TRUE(harness->pumpUntil([&] { return !second.activations.empty(); }, kPatienceMs));
    // Being shown may already have activated the first window. Without this the wait below could
    // end on that old entry before bringToFront has done anything.
    first.activations.clear();
    first.bringToFront();
    ASSERT_TRUE(harness->pumpUntil([&] { return !first.activations.empty(); }, kPatienceMs));
    for (const toolkit::WPARAM how : first.activations) {
        // Either kind of activation will do, as platforms differ in which they report; the probe
        // has already left out WA_INACTIVE.
        EXPECT_TRUE(how == toolkit::WA_ACTIVE || how == toolkit::WA_CLICKACTIVE) << how;
    }
}

TEST_F(Contract, TheBalloonsReportsArriveAsTheIconsCallbackWithTheReportForX) {
    ProbeForm form;
    form.load();
    // Posts what the shell would send for a click on the balloon: the icon's number in wParam and
    // the report in lParam. The form is loaded but not shown, so a hidden window must hear it too.
    harness->post(form.hWnd(), toolkit::WM_MOUSEMOVE, 1, toolkit::NIN_BALLOONUSERCLICK);
    ASSERT_TRUE(harness->pumpUntil([&] { return form.mouseX >= 0; }, 3000));
    EXPECT_FLOAT_EQ(form.mouseX, static_cast<float>(toolkit::NIN_BALLOONUSERCLICK) *
                                     toolkit::platform().twipsPerPixelX());
}

TEST_F(Contract, ABroadcastReachesTheProgramsOwnWindowsHiddenOnesIncluded) {
    toolkit::System& sys = toolkit::system();
    const toolkit::UINT msg = sys.RegisterWindowMessageA("Orvanekf.ContractBroadcast");
    ASSERT_NE(msg, 0u);
    // The same name gives the same number each time, which is how separate programs agree on a
    // message; another name must give another number.
    EXPECT_EQ(sys.RegisterWindowMessageA("Orvanekf.ContractBroadcast"), msg);
    EXPECT_NE(sys.RegisterWindowMessageA("Orvanekf.ContractOther"), msg);
    MessageProbe shown;
    MessageProbe hidden;
    // Set before the windows are made, so the probes know the message from the first one they
    // could receive.
    shown.watched = msg;
    hidden.watched = msg;
    shown.show();
    // Loaded and not shown: this gives it a window, which is all that a broadcast needs.
    hidden.load();
    toolkit::DWORD_PTR result = 1;
    // The 2000 ms limit applies to each window that is asked, and SMTO_ABORTIFHUNG passes over one
    // that has stopped responding, so a stuck program on the desktop does not hold up the test for
    // good.
    const toolkit::LRESULT sent = sys.SendMessageTimeoutA(toolkit::HWND_BROADCAST, msg, 7, 0,
                                                          toolkit::SMTO_ABORTIFHUNG, 2000, &result);
    if (placeholder(sent)) {
        GTEST_SKIP() << "this platform's SendMessageTimeoutA is a placeholder that returns 0";
    }
    EXPECT_NE(sent, 0);
    ASSERT_TRUE(
        harness->pumpUntil([&] { return !shown.seen.empty() && !hidden.seen.empty(); }, 3000));
    // Compares the whole list, so a broadcast delivered twice to one window fails as well as one
    // with the wrong wParam.
    EXPECT_EQ(shown.seen, std::vector<toolkit::WPARAM>{7});
    EXPECT_EQ(hidden.seen, std::vector<toolkit::WPARAM>{7});
    EXPECT_FALSE(hidden.visible());
}

TEST_F(Contract, AskingForAttentionLeavesTheWindowAsItWas) {
    ProbeForm shown;
    ProbeForm hidden;
    shown.show();
    hidden.load();
    toolkit::System& sys = toolkit::system();
    for (toolkit::Form* form :
         {static_cast<toolkit::Form*>(&shown), static_cast<toolkit::Form*>(&hidden)}) {
        // FLASHW_TIMERNOFG keeps the window flashing until it comes to the front. The count of 0
        // sets no number of flashes and the zero time-out means the default blink rate.
        toolkit::FLASHWINFO ask{sizeof(toolkit::FLASHWINFO), form->hWnd(),
                                toolkit::FLASHW_ALL | toolkit::FLASHW_TIMERNOFG, 0, 0};
        // The result is not checked, because FlashWindowEx returns the state the window had before
        // and not whether the call worked.
        sys.FlashWindowEx(&ask);
    }
    harness->pump(300);
    for (toolkit::Form* form :
         {static_cast<toolkit::Form*>(&shown), static_cast<toolkit::Form*>(&hidden)}) {
        // Ended explicitly, since the flashing would otherwise go on for as long as the window
        // stays in the background.
        toolkit::FLASHWINFO stop{sizeof(toolkit::FLASHWINFO), form->hWnd(), toolkit::FLASHW_STOP, 0,
                                 0};
        sys.FlashWindowEx(&stop);
    }
    harness->pump(100);
    EXPECT_TRUE(shown.visible());
    EXPECT_EQ(shown.windowState(), 0);
    // A request never shows a window by itself.
    EXPECT_FALSE(hidden.visible());
}

TEST_F(Contract, AnAddressGoesToTheDesktopsProgramForItsSchemeAsOneArgument) {
    toolkit::System& sys = toolkit::system();
    // The characters a shell would act on stay part of the address.
    const std::vector<std::string> addresses = {
        "http://127.0.0.1:9/order?id=7&x=$(touch%20oops);y",
        "https://127.0.0.1:9/a%20b#part",
        "mailto:visitor@example.com?subject=Order%207",
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        // ShellExecute reports success as a number above a fixed threshold, not as a nonzero
        // value, so the tests compare with greater than. The address goes through toAnsi because
        // this is the ANSI form of the call.
        EXPECT_GT(sys.ShellExecuteA(0, "open", sys.toAnsi(address).c_str(), nullptr, nullptr,
                                    toolkit::SW_SHOWNORMAL),
                  toolkit::kShellExecuteSucceeded);
    }
    // The desktop starts another program for each address, which may take a while after the call
    // has returned.
    ASSERT_TRUE(harness->pumpUntil(
        [&] { return harness->desktopOpened().size() >= addresses.size(); }, kPatienceMs));
    std::vector<std::string> opened = harness->desktopOpened();
    // Those programs may finish in any order, so both lists are sorted before they are compared.
    // The text itself must match to the letter, with its $, ; and %20 intact.
    std::sort(opened.begin(), opened.end());
    std::vector<std::string> expected = addresses;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
    // No program is registered for this scheme, so the result has to stay at or below the
    // threshold and not pretend to have worked.
    EXPECT_LE(sys.ShellExecuteA(0, "open", "zz-nothing-opens:this", nullptr, nullptr,
                                toolkit::SW_SHOWNORMAL),
              toolkit::kShellExecuteSucceeded);
}

TEST_F(Contract, AnsiConversionGoesBothWays) {
    toolkit::System& sys = toolkit::system();
    EXPECT_EQ(sys.toAnsi("Orvanekf.ini"), "Orvanekf.ini");
    EXPECT_EQ(sys.fromAnsi("Position"), "Position");
    const std::string caption = "Orvane在线客服客户端";
    const std::string back = sys.fromAnsi(sys.toAnsi(caption));
    // A code page without these characters turns each into "?", as the system does.
    if (back != caption) {
        // One question mark for each of the seven characters after the Latin letters, not one for
        // each of their UTF-8 bytes, which would make 21.
        EXPECT_EQ(back, "Orvane???????");
    }
}

TEST_F(Contract, ProfileFunctionsRoundTripAndKeepOtherKeys) {
    toolkit::System& sys = toolkit::system();
    const std::string path = harness->folder() + "\\contract.ini";
    char buffer[255] = {};
    // The file does not exist yet, so the default is copied to the buffer. The return value counts
    // characters without the NUL: 1 for "0".
    EXPECT_EQ(sys.GetPrivateProfileStringA("Position", "Left", "0", buffer, 255, path.c_str()), 1u);
    EXPECT_STREQ(buffer, "0");
    EXPECT_NE(sys.WritePrivateProfileStringA("Position", "Left", "1500", path.c_str()), 0);
    EXPECT_NE(sys.WritePrivateProfileStringA("Position", "Top", "-300", path.c_str()), 0);
    // Written a second time to show that the value is replaced, not added, and that Top, written
    // in between, survives.
    EXPECT_NE(sys.WritePrivateProfileStringA("Position", "Left", "45", path.c_str()), 0);
    // Section and key are spelt in another case on purpose: names in these files are matched
    // without regard to case.
    sys.GetPrivateProfileStringA("position", "LEFT", "0", buffer, 255, path.c_str());
    EXPECT_STREQ(buffer, "45");
    sys.GetPrivateProfileStringA("Position", "Top", "0", buffer, 255, path.c_str());
    EXPECT_STREQ(buffer, "-300");
}

TEST_F(Contract, AFileInAFolderTheAgentCanWriteIsTheAgentsOwnSettingsFile) {
    const std::string named = harness->folder() + "\\Orvanekf.ini";
    // A settings file that can be written where it is must be used as named, not moved to another
    // folder.
    EXPECT_EQ(harness->platform().agentSettingsFile(named), named);
}

TEST_F(Contract, ARegistryKeyThatIsNotThereIsNotFound) {
    toolkit::System& sys = toolkit::system();
    toolkit::HKEY key = 0;
    for (const toolkit::HKEY root : {toolkit::HKEY_LOCAL_MACHINE, toolkit::HKEY_CURRENT_USER}) {
        // KEY_WOW64_64KEY asks for the 64-bit view of the registry, so a 32-bit program looks in
        // the same place as a 64-bit one.
        EXPECT_EQ(sys.RegOpenKeyExA(root, "Software\\Policies\\OrvanekfContractNothing", 0,
                                    toolkit::KEY_READ | toolkit::KEY_WOW64_64KEY, &key),
                  toolkit::ERROR_FILE_NOT_FOUND);
        // A failed open must leave no handle behind that a caller might use or close.
        EXPECT_EQ(key, 0u);
    }
}

TEST_F(Contract, RegistryValuesComeWithTheirTypeAndSize) {
    // The number is stored lowest byte first: 80 51 01 00 is 0x00015180, which is 86400. Its
    // length is given as 4 because the bytes end in a zero, where a plain literal would be cut
    // off.
    const std::string path = harness->registryKeyWith(
        {{"Address", toolkit::REG_SZ, "desk.example"},
         {"Repeat", toolkit::REG_DWORD, std::string("\x80\x51\x01\x00", 4)}});
    if (path.empty()) {
        GTEST_SKIP() << "this platform has no registry";
    }
    toolkit::System& sys = toolkit::system();
    toolkit::HKEY key = 0;
    ASSERT_EQ(sys.RegOpenKeyExA(toolkit::HKEY_CURRENT_USER, path.c_str(), 0,
                                toolkit::KEY_READ | toolkit::KEY_WOW64_64KEY, &key),
              toolkit::ERROR_SUCCESS);
    toolkit::DWORD type = 0;
    toolkit::DWORD size = 0;
    // With no buffer the call reports just the type and size, so a caller can learn how much room
    // to make. The lower-case name also shows that value names are matched without regard to case.
    EXPECT_EQ(sys.RegQueryValueExA(key, "address", nullptr, &type, nullptr, &size),
              toolkit::ERROR_SUCCESS);
    EXPECT_EQ(type, toolkit::REG_SZ);
    EXPECT_EQ(size, 13u) << "the text and its NUL";
    unsigned char small[4] = {};
    toolkit::DWORD smallSize = sizeof small;
    // Four bytes cannot hold the text. The call says so and puts the size needed, 12 characters
    // and the NUL, into smallSize, so the caller can try again with enough room.
    EXPECT_EQ(sys.RegQueryValueExA(key, "Address", nullptr, &type, small, &smallSize),
              toolkit::ERROR_MORE_DATA);
    EXPECT_EQ(smallSize, 13u);
    unsigned char text[32] = {};
    toolkit::DWORD textSize = sizeof text;
    EXPECT_EQ(sys.RegQueryValueExA(key, "Address", nullptr, &type, text, &textSize),
              toolkit::ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "desk.example");

    toolkit::DWORD number = 0;
    // Goes in as the room available, the four bytes of a DWORD, and the value's bytes are written
    // straight into the number.
    toolkit::DWORD numberSize = sizeof number;
    EXPECT_EQ(sys.RegQueryValueExA(key, "Repeat", nullptr, &type,
                                   reinterpret_cast<unsigned char*>(&number), &numberSize),
              toolkit::ERROR_SUCCESS);
    EXPECT_EQ(type, toolkit::REG_DWORD);
    EXPECT_EQ(number, 86400u);
    // The key is open but has no such value, and the answer is the same "not found" as for a
    // missing key.
    EXPECT_EQ(sys.RegQueryValueExA(key, "Sound", nullptr, &type, nullptr, &size),
              toolkit::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys.RegCloseKey(key), toolkit::ERROR_SUCCESS);
}

} // namespace
} // namespace toolkit::test
