// How the Win32 browser turns the WebBrowser control's events into the client's browser events,
// against the tests' stand-in control (tests/wine/standin), which fires them as the control's
// documentation describes and is told by the test what the agent and the page do. Run with
// the stand-in registered in the prefix (win32.platform.standin); without it, skipped.

#include "toolkit/BrowserEvents.h"

#include "Win32Fixture.h"
#include "platform/win32/NavigateErrorCode.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace platform::win32::test {
namespace {

// The upper limit of a wait for a page, an event or a journal line; a wait ends as soon as its
// condition holds.
constexpr int kPatienceMs = 30000;
constexpr wchar_t kStandInClass[] = L"OrvanekfStandInBrowser";
constexpr wchar_t kHostClass[] = L"OrvanekfBrowserHost";

std::wstring environment(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    // For a value that does not fit, Windows returns the size it needs, which is MAX_PATH or more
    // here. That case gives an empty string just as an unset variable does, and the tests are then
    // skipped.
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

// What the client's events object was told, in order, and whether it was told so from inside a
// call the test made into the browser.
class Recorder final : public toolkit::BrowserEvents {
public:
    std::vector<std::string> told;
    // A test sets this around its own Navigate() call. An event noted in that time sets
    // toldInsideCall, which then stays set for the recorder's life, so one check at the end covers
    // all the calls before it.
    bool insideCall = false;
    bool toldInsideCall = false;
    // The answer to BeforeNavigate2: false means the client took care of the click itself, and the
    // control's navigation is cancelled.
    bool letThrough = true;
    // What NewWindow3 hands back. Null refuses the window; otherwise it points into a browser the
    // test owns, which must outlive the requests.
    toolkit::NativeBrowser* newWindow = nullptr;
    std::vector<toolkit::LoadFailure> failures;

    // The word "new" keeps a navigation meant for a new window apart from one in place, so a test
    // can tell which of the two was asked.
    bool BeforeNavigate2(const std::string& url, bool newWindowWanted) override {
        note(std::string(newWindowWanted ? "BeforeNavigate2 new " : "BeforeNavigate2 ") + url);
        return letThrough;
    }
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest& request) override {
        note("NewWindow3 " + request.url);
        return newWindow;
    }
    void NavigateError(const toolkit::LoadFailure& failure) override {
        note("NavigateError " + failure.url);
        failures.push_back(failure);
    }
    void TitleChange(const std::string& title) override { note("TitleChange " + title); }
    void WindowClosing() override { note("WindowClosing"); }
    bool permissionRequested(const std::string&, toolkit::Permission) override { return false; }
    void NotificationClicked() override { note("NotificationClicked"); }
    void NavigateComplete2(const std::string& url) override { note("NavigateComplete2 " + url); }
    bool browserKeyPressed(toolkit::BrowserKey key) override {
        note("browserKeyPressed " + std::to_string(static_cast<int>(key)));
        return keyLetThrough;
    }
    void zoomChanged(int percent) override { note("zoomChanged " + std::to_string(percent)); }
    void WindowSetWidth(int width) override { note("WindowSetWidth " + std::to_string(width)); }
    void WindowSetHeight(int height) override { note("WindowSetHeight " + std::to_string(height)); }

    bool keyLetThrough = true;

    bool has(const std::string& line) const {
        return std::find(told.begin(), told.end(), line) != told.end();
    }

private:
    void note(const std::string& line) {
        told.push_back(line);
        toldInsideCall = toldInsideCall || insideCall;
    }
};

// A form of its own with a browser, shown.
class PageForm : public toolkit::Form {
public:
    // The browser member is built before this body runs, so the form already has its browser when
    // it is shown.
    explicit PageForm(const std::string& caption) : toolkit::Form({caption, 4500, 3000}) { show(); }
    toolkit::WebBrowser browser{*this, 0, 0, 4500, 3000};
};

class BrowserEvents : public Win32Fixture {
protected:
    void SetUp() override {
        m_journal = environment(L"ORVANEKF_STANDIN_JOURNAL");
        if (m_journal.empty()) {
            // A skip in SetUp() keeps the test's body from running, so the bodies can rely on a
            // journal being named.
            GTEST_SKIP() << "the stand-in browser control is not registered";
        }
    }

    // Reads the file from its start at each call, because the control goes on writing to it. A
    // file that cannot be opened gives no lines.
    std::vector<std::string> journal() const {
        std::ifstream in{std::filesystem::path(m_journal)};
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    bool journalHas(const std::string& line) const {
        const auto lines = journal();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Pumps messages between looks at the journal: the control lives in this process and needs
    // them to get on with its work.
    bool waitForJournal(const std::string& line) {
        return pumpUntil([&] { return journalHas(line); }, kPatienceMs);
    }

    // The number of the control made last: the stand-in numbers them in the process's order.
    int lastControl() const {
        // A line such as "3 created" makes 3 the latest number; with no such line the result is 0.
        // Call it right after making a form, before another browser is made, or it gives the other
        // one's number.
        int number = 0;
        for (const std::string& line : journal()) {
            std::istringstream words(line);
            int n = 0;
            std::string what;
            if (words >> n >> what && what == "created") {
                number = n;
            }
        }
        return number;
    }

    // Tells the stand-in control what the agent or the page does.
    void tell(int control, const std::string& command) {
        const std::wstring pipe =
            L"\\\\.\\pipe\\orvanekf-standin-" + std::to_wstring(GetCurrentProcessId());
        HANDLE out = INVALID_HANDLE_VALUE;
        // The stand-in's reader takes one writer at a time and makes the pipe anew after each.
        for (int attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
            out = CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            // Another writer may still hold the pipe: wait up to a second for it to come free,
            // then try to open it again.
            if (out == INVALID_HANDLE_VALUE) {
                WaitNamedPipeW(pipe.c_str(), 1000);
            }
        }
        // A fatal failure here ends tell() alone; the calling test goes on to its own next check.
        ASSERT_NE(out, INVALID_HANDLE_VALUE) << "the stand-in's pipe is not there";
        // One command is one line with the control's number in front, for example "2 close".
        const std::string line = std::to_string(control) + " " + command + "\n";
        DWORD written = 0;
        WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(out);
    }

    std::string line(int control, const std::string& rest) const {
        return std::to_string(control) + " " + rest;
    }

    // Arrival is judged by the title alone, so the title must differ from that of the page already
    // shown; otherwise the wait would end before the new page is there.
    bool loads(PageForm& form, const std::string& url, const std::string& title) {
        form.browser.Navigate(url);
        return pumpUntil([&] { return form.browser.LocationName() == title; }, kPatienceMs);
    }

    std::string page(const std::string& title) { return toolkit::test::pageUrl(httpBase(), title); }

private:
    std::wstring m_journal;
};

TEST_F(BrowserEvents, OnlyTheAgentsClicksOnThePageItselfAreAsked) {
    PageForm form("Stand-in clicks");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    events.insideCall = true;
    form.browser.Navigate(page("start"));
    events.insideCall = false;
    ASSERT_TRUE(pumpUntil([&] { return form.browser.LocationName() == "start"; }, kPatienceMs));
    // The title has arrived by now, so a question about this navigation would already have been
    // recorded.
    EXPECT_FALSE(events.has("BeforeNavigate2 " + page("start"))) << "the client's own navigation";

    // Each goes on to its page, but the frame's, which leaves the page as it was.
    struct Row {
        const char* command;
        const char* title;
        bool asked;
        const char* shown;
    };
    // A click on the page is put to the client. A script's navigation is not, though it still
    // loads. A click in a frame is not either, and the title stays "scripted" from the row before,
    // because the page around the frame is unchanged.
    const Row rows[] = {
        {"click", "clicked", true, "clicked"},
        {"script", "scripted", false, "scripted"},
        {"frame-click", "framed", false, "scripted"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const std::string url = page(row.title);
        const bool frame = std::string(row.command) == "frame-click";
        tell(control, std::string(row.command) + " " + url);
        // The entry carries the outcome (cancel=0), so it is written after the decision. Waiting
        // for it first makes the check below sound for the rows where the client must not have
        // been asked.
        ASSERT_TRUE(waitForJournal(
            line(control, "BeforeNavigate2 " + url + (frame ? " frame" : "") + " cancel=0")));
        EXPECT_EQ(events.has("BeforeNavigate2 " + url), row.asked);
        if (frame) {
            EXPECT_TRUE(journalHas(line(control, "frame-loaded " + url)));
        }
        EXPECT_TRUE(
            pumpUntil([&] { return form.browser.LocationName() == row.shown; }, kPatienceMs));
    }
}

TEST_F(BrowserEvents, AClickTheClientTookCareOfLeavesThePageWhereItWas) {
    PageForm form("Stand-in refusal");
    Recorder events;
    events.letThrough = false;
    form.browser.setEvents(&events);
    const int control = lastControl();
    ASSERT_TRUE(loads(form, page("stays"), "stays"));
    // No other test here uses this address, so a "loaded" or "failed" entry that names it can come
    // from this click alone.
    const std::string elsewhere = "http://127.0.0.2:9/elsewhere";
    tell(control, "click " + elsewhere);
    ASSERT_TRUE(waitForJournal(line(control, "BeforeNavigate2 " + elsewhere + " cancel=1")));
    EXPECT_TRUE(events.has("BeforeNavigate2 " + elsewhere));
    // The control went nowhere: no request, no failure, the same page.
    pump(300);
    EXPECT_EQ(form.browser.LocationName(), "stays");
    // Searches within each entry, so the control's number in front and whatever follows the
    // address do not matter.
    for (const std::string& entry : journal()) {
        EXPECT_EQ(entry.find("failed " + elsewhere), std::string::npos);
        EXPECT_EQ(entry.find("loaded " + elsewhere), std::string::npos);
    }
}

TEST_F(BrowserEvents, ANewWindowFromAClickOpensInTheBrowserTheClientGives) {
    PageForm form("Stand-in opener");
    Recorder events;
    form.browser.setEvents(&events);
    const int opener = lastControl();
    ASSERT_TRUE(loads(form, httpBase() + "set-cookie", "set"));
    PageForm popup("Stand-in popup");
    Recorder popupEvents;
    popup.browser.setEvents(&popupEvents);
    const int popupControl = lastControl();
    // Must be set before the first command: NewWindow3 answers with whatever is here when the
    // request comes.
    events.newWindow = &popup.browser.native();

    int opened = 0;
    // A click on a link with a target, a window.open from a click, and the same with a size. Only
    // the last names one, which is why the width and height are each expected exactly once after
    // all three.
    for (const char* command : {"click %s _blank", "open %s click", "open %s click 420 380"}) {
        SCOPED_TRACE(command);
        // Each with a title of its own, so that its own page is seen to arrive.
        const std::string title = "popup " + std::to_string(++opened);
        const std::string url = page(title);
        char text[512];
        std::snprintf(text, sizeof text, command, url.c_str());
        tell(opener, text);
        // answered=1 says that the client gave a browser, and cancel=0 that the request went on
        // into it.
        ASSERT_TRUE(
            waitForJournal(line(opener, "NewWindow3 " + url + " flags=6 answered=1 cancel=0")));
        EXPECT_TRUE(events.has("BeforeNavigate2 new " + url));
        EXPECT_TRUE(events.has("NewWindow3 " + url));
        // The control loads the request into the client's browser, in this process's session.
        EXPECT_TRUE(pumpUntil([&] { return popup.browser.LocationName() == title; }, kPatienceMs));
        // The navigation is logged under the popup's number, which shows that the client's own
        // browser took the address and not a window of the control's making.
        EXPECT_TRUE(journalHas(line(popupControl, "navigate " + url)));
    }
    EXPECT_EQ(form.browser.LocationName(), "set");
    // The size that window.open named is told on the new window's browser alone, after the
    // request, and once.
    EXPECT_EQ(std::count(popupEvents.told.begin(), popupEvents.told.end(), "WindowSetWidth 420"),
              1);
    EXPECT_EQ(std::count(popupEvents.told.begin(), popupEvents.told.end(), "WindowSetHeight 380"),
              1);
    // The opener's recorder must have heard nothing of the size: resizing belongs to the window
    // that was opened.
    for (const std::string& told : events.told) {
        EXPECT_FALSE(told.starts_with("WindowSet")) << told;
    }
}

TEST_F(BrowserEvents, AZoomSetBeforeTheFirstPageIsGivenToTheControlWithItsDocument) {
    PageForm form("Stand-in zoom");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    // As the console's remembered zoom is set when its window loads, before its first page.
    form.browser.setZoom(150);
    // The browser reports the zoom it was given although the control has no document to apply it
    // to yet.
    EXPECT_EQ(form.browser.zoom(), 150);
    ASSERT_TRUE(loads(form, page("zoomed"), "zoomed"));
    ASSERT_TRUE(waitForJournal(line(control, "zoom 150")));
    const auto lines = journal();
    // Exactly one "zoom 150" and no refusal: the zoom was held back until the document was there,
    // not offered too early and then repeated.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line(control, "zoom 150")), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line(control, "zoom-refused 150")), 0);
    // With a document there, a zoom reaches the control at once.
    form.browser.setZoom(200);
    // Checked without a wait, because the control has logged the zoom by the time setZoom()
    // returns.
    EXPECT_TRUE(journalHas(line(control, "zoom 200")));
    // One more load gives a zoomChanged that was wrongly sent the time to show up before the check
    // below.
    ASSERT_TRUE(loads(form, page("next"), "next"));
    // The client's own zoom is no zoom of the agent's.
    for (const std::string& told : events.told) {
        EXPECT_FALSE(told.starts_with("zoomChanged")) << told;
    }
}

TEST_F(BrowserEvents, ANewWindowNobodyClickedForOrTheClientRefusedDoesNotOpen) {
    PageForm form("Stand-in no popup");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    ASSERT_TRUE(loads(form, page("base"), "base"));

    struct Row {
        const char* what;
        std::string command;
        bool letThrough;
        bool asked;
    };
    const std::string url = page("popup");
    // Each row stops at a different step. The script's window reaches neither question; the
    // refused click ends at BeforeNavigate2; the last passes that and gets null from NewWindow3,
    // since events.newWindow is never set here.
    const std::vector<Row> rows = {
        {"a script's window.open", "open " + url + " script", true, false},
        {"BeforeNavigate2 refuses", "click " + url + " _blank", false, false},
        {"NewWindow3 answers null", "click " + url + " chat", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        events.told.clear();
        events.letThrough = row.letThrough;
        // The three rows use the same address, so an entry of an earlier row would match as well.
        // With 10 lines before the command, just those from index 10 on count for this row.
        const std::size_t before = journal().size();
        tell(control, row.command);
        ASSERT_TRUE(pumpUntil(
            [&] {
                const auto lines = journal();
                // The size is compared first, so the search starts inside the list.
                return lines.size() > before &&
                       std::any_of(lines.begin() + before, lines.end(), [](const std::string& l) {
                           return l.find(" NewWindow3 ") != std::string::npos;
                       });
            },
            kPatienceMs));
        const auto lines = journal();
        const std::vector<std::string> after(lines.begin() + static_cast<long>(before),
                                             lines.end());
        // All three ways of refusing look alike to the control: no browser answered and the window
        // is cancelled. Just the flags differ, 0 for the script's window and 6 for the clicks.
        EXPECT_TRUE(std::count(after.begin(), after.end(),
                               line(control, "NewWindow3 " + url + " flags=" +
                                                 (row.command.ends_with("script") ? "0" : "6") +
                                                 " answered=0 cancel=1")) == 1);
        EXPECT_EQ(events.has("NewWindow3 " + url), row.asked);
        // A click for a new window is put to the client as a navigation first, even when the
        // window is refused afterwards; the script's window is not.
        EXPECT_EQ(events.has("BeforeNavigate2 new " + url),
                  row.command.find("script") == std::string::npos);
    }
}

TEST_F(BrowserEvents, AFailedLoadIsToldAfterTheCallWithItsReason) {
    PageForm form("Stand-in failures");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    struct Row {
        const char* forced; // the code the stand-in fails with, or "" for a real request
        std::string url;
        toolkit::LoadError error;
        int status;
    };
    const std::vector<Row> rows = {
        {"", "http://127.0.0.1:9/", toolkit::LoadError::CannotConnect, 0},
        {"", httpBase() + "status?code=503&n=10", toolkit::LoadError::ErrorAnswer, 503},
        {"0x800C0005", "http://unknown.invalid/", toolkit::LoadError::NameNotResolved, 0},
        {"0x800C000B", "http://127.0.0.1:9/slow", toolkit::LoadError::TimedOut, 0},
        {"0x800C0019", "https://127.0.0.1:9/", toolkit::LoadError::CertificateUntrusted, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        // Emptied for each row, so that the first failure found below belongs to this row's
        // address.
        events.failures.clear();
        if (*row.forced) {
            tell(control, std::string("fail ") + row.forced);
            // The command comes through the pipe and the navigation by a direct call, so the
            // control must have taken the command before Navigate() or the failure could miss it.
            ASSERT_TRUE(waitForJournal(line(control, std::string("command fail ") + row.forced)));
        }
        events.insideCall = true;
        form.browser.Navigate(row.url);
        events.insideCall = false;
        ASSERT_TRUE(pumpUntil([&] { return !events.failures.empty(); }, kPatienceMs));
        EXPECT_EQ(events.failures[0].url, row.url);
        EXPECT_EQ(events.failures[0].error, row.error);
        EXPECT_EQ(events.failures[0].status, row.status);
    }
    // Covers all the rows: a failure told before Navigate() had returned would have reached the
    // client in the middle of its own call.
    EXPECT_FALSE(events.toldInsideCall);
}

TEST_F(BrowserEvents, TheTitleAndAPagesWindowCloseReachTheClientAndTheBrowserStays) {
    PageForm form("Stand-in title");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    events.insideCall = true;
    form.browser.Navigate(page("客服"));
    events.insideCall = false;
    // The title is not ASCII, so this also shows that it comes through the control and back to the
    // client unchanged.
    ASSERT_TRUE(pumpUntil([&] { return events.has("TitleChange 客服"); }, kPatienceMs));
    tell(control, "close");
    ASSERT_TRUE(pumpUntil([&] { return events.has("WindowClosing"); }, kPatienceMs));
    // The client hears of the page's window.close, but the control is told to cancel it, so no
    // "closed" entry follows and the same browser can load the next page.
    EXPECT_TRUE(journalHas(line(control, "WindowClosing cancel=1")));
    EXPECT_FALSE(journalHas(line(control, "closed")));
    EXPECT_FALSE(events.toldInsideCall);
    EXPECT_TRUE(loads(form, page("after"), "after"));
}

TEST_F(BrowserEvents, WithoutAnEventsObjectLinksLoadInPlaceAndNoWindowOpens) {
    PageForm form("Stand-in plain");
    const int control = lastControl();
    ASSERT_TRUE(loads(form, page("plain"), "plain"));
    tell(control, "click " + page("linked"));
    EXPECT_TRUE(pumpUntil([&] { return form.browser.LocationName() == "linked"; }, kPatienceMs));
    tell(control, "click " + page("popup") + " _blank");
    // With nobody to ask, the window is refused (answered=0, cancel=1), and the control must not
    // open one of its own instead.
    ASSERT_TRUE(waitForJournal(
        line(control, "NewWindow3 " + page("popup") + " flags=6 answered=0 cancel=1")));
    EXPECT_FALSE(journalHas(line(control, "separate-window " + page("popup"))));
}

TEST_F(BrowserEvents, TheControlIsNotSilentAndTakesItsOwnKeys) {
    PageForm form("Stand-in keys");
    const int control = lastControl();
    ASSERT_TRUE(loads(form, page("keys"), "keys"));
    // Silent would keep the page's alert, confirm and prompt and the download dialog away.
    for (const std::string& entry : journal()) {
        EXPECT_NE(entry, line(control, "silent 1"));
    }
    const HWND window = FindWindowW(nullptr, L"Stand-in keys");
    ASSERT_NE(window, nullptr);
    // The control's window sits inside a host window, which sits inside the form, so it is found
    // in two steps down from the caption.
    const HWND host = FindWindowExW(window, nullptr, kHostClass, nullptr);
    const HWND page = FindWindowExW(host, nullptr, kStandInClass, nullptr);
    ASSERT_NE(page, nullptr);
    // Posted, not sent, so that the key passes through the message loop as a typed one does; a
    // sent message would go straight to the window procedure.
    PostMessageW(page, WM_KEYDOWN, VK_F5, 1);
    // The local window handle hides the fixture's page(), hence the this->.
    EXPECT_TRUE(waitForJournal(line(control, "refresh " + this->page("keys"))));
}

TEST_F(BrowserEvents, AReloadKeyIsTheClientsBeforeTheControlsOwnReload) {
    PageForm form("Stand-in reload");
    Recorder events;
    form.browser.setEvents(&events);
    const int control = lastControl();
    ASSERT_TRUE(loads(form, page("reload"), "reload"));
    const HWND window = FindWindowW(nullptr, L"Stand-in reload");
    ASSERT_NE(window, nullptr);
    const HWND host = FindWindowExW(window, nullptr, kHostClass, nullptr);
    const HWND page = FindWindowExW(host, nullptr, kStandInClass, nullptr);
    ASSERT_NE(page, nullptr);
    const std::string reload =
        "browserKeyPressed " + std::to_string(static_cast<int>(toolkit::BrowserKey::Reload));
    // The client took care of it (a failed page asked for again): the control never sees it.
    events.keyLetThrough = false;
    PostMessageW(page, WM_KEYDOWN, VK_F5, 1);
    ASSERT_TRUE(pumpUntil([&] { return events.has(reload); }, kPatienceMs));
    // The client has had the key by now. Had the control got it too, the journal would show "key
    // 116", the number of VK_F5.
    EXPECT_FALSE(journalHas(line(control, "key " + std::to_string(VK_F5))));
    // The client lets it through: the control reloads its page.
    events.keyLetThrough = true;
    events.told.clear();
    PostMessageW(page, WM_KEYDOWN, VK_F5, 1);
    EXPECT_TRUE(waitForJournal(line(control, "refresh " + this->page("reload"))));
    EXPECT_TRUE(events.has(reload));
    // Other keys go to the control alone.
    events.told.clear();
    PostMessageW(page, WM_KEYDOWN, VK_TAB, 1);
    EXPECT_TRUE(waitForJournal(line(control, "key " + std::to_string(VK_TAB))));
    // The control has logged the Tab key by this point, so the client would have been asked
    // already if it were going to be.
    EXPECT_FALSE(events.has(reload));
}

TEST(NavigateErrorCode, EachReasonTheControlReportsHasTheClientsWords) {
    struct Row {
        long code;
        toolkit::LoadError error;
        int status;
    };
    // The control reports HTTP statuses, its own 0x800C.... codes and WinINet's numbers through
    // one value, and different ones can mean the same: 0x800C0005 and 12007 are both
    // NameNotResolved. The cast is needed because long has 32 bits on Windows, which makes
    // 0x800C0005 the negative number -2146697211. An error status such as 404 is kept, while 200
    // is no failure status and becomes Other with status 0.
    const Row rows[] = {
        {404, toolkit::LoadError::ErrorAnswer, 404},
        {500, toolkit::LoadError::ErrorAnswer, 500},
        {static_cast<long>(0x800C0004), toolkit::LoadError::CannotConnect, 0},
        {12029, toolkit::LoadError::CannotConnect, 0}, // WinINet's own, passed on
        {static_cast<long>(0x800C0005), toolkit::LoadError::NameNotResolved, 0},
        {12007, toolkit::LoadError::NameNotResolved, 0},
        {static_cast<long>(0x800C000B), toolkit::LoadError::TimedOut, 0},
        {static_cast<long>(0x800C0019), toolkit::LoadError::CertificateUntrusted, 0},
        {12045, toolkit::LoadError::CertificateUntrusted, 0},
        {static_cast<long>(0x800C0008), toolkit::LoadError::Other, 0},
        {200, toolkit::LoadError::Other, 0},
        {0, toolkit::LoadError::Other, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const toolkit::LoadFailure failure = loadFailureOf("http://desk/", row.code);
        EXPECT_EQ(failure.url, "http://desk/");
        EXPECT_EQ(failure.error, row.error);
        EXPECT_EQ(failure.status, row.status);
    }
}

} // namespace
} // namespace platform::win32::test
