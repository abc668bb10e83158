/*
 * Plays a WebBrowser control for a host: it takes the COM calls, fires the browser events and
 * keeps a small state of address, title, busy flag and ready state, but renders no page. A
 * navigation asks the sinks first, then load starts a worker thread, whose result comes back as a
 * window message for loaded to turn into completion events. Test commands and new-window
 * navigations also arrive as messages, through handle. The host must activate the object through
 * DoVerb before loads can run, because the window made there is where results are posted.
 */
#include "StandInBrowser.h"

#include "Channel.h"
#include "PageFetch.h"

#include <cwchar>
#include <exdispid.h>
#include <oleauto.h>
#include <olectl.h>

namespace standin {

namespace {

constexpr wchar_t kWindowClass[] = L"OrvanekfStandInBrowser";
constexpr UINT kLoadedMessage = WM_APP + 0x52;        // lParam: a LoadResult*
constexpr UINT kNavigateOtherMessage = WM_APP + 0x53; // lParam: an OtherNavigation*
// To a new window's control: the size window.open named, wParam the width, lParam the height.
constexpr UINT kWindowSizeMessage = WM_APP + 0x54;
// The new-window flags of a window opened by the agent's click (NWMF_USERINITED | NWMF_FIRST).
constexpr long kFromAClick = 0x2 | 0x4;
// The real control's title for the page it shows when a load failed.
constexpr wchar_t kErrorPageTitle[] = L"This page can't be displayed";

// Looks the module up by the address of a function inside it, which gives this DLL and not the
// host's executable. The reference count is left alone, so the handle must not be freed.
HMODULE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// The browser pointer is absent while CreateWindowExW runs and again once InPlaceDeactivate has
// cleared it. Messages sent at those times, WM_CREATE and WM_DESTROY among them, get the default
// handling.
LRESULT CALLBACK windowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* browser = reinterpret_cast<StandInBrowser*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (browser) {
        return browser->handle(msg, wParam, lParam);
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

void registerWindowClass() {
    // The static makes the registration happen once per process, however many browsers are
    // constructed.
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = windowProcedure;
        wc.hInstance = thisModule();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kWindowClass;
        return RegisterClassW(&wc);
    }();
    (void)atom;
}

// A frame of the page: its own browser object as far as the events say, and nothing more.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class FrameObject final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

private:
    // Private, so the object can only go through Release and cannot be put on the stack.
    ~FrameObject() = default;
    // Starts at 1 for the creator: the browser holds that reference from its constructor and gives
    // it up in its destructor.
    ULONG m_references = 1;
};
#pragma GCC diagnostic pop

} // namespace

// Travels from the worker to the window's thread. The generation is the one current when the load
// began, which lets loaded recognise an outdated result. Whoever holds it last deletes it: handle
// after a successful post, fetchThread after a failed one.
struct LoadResult {
    unsigned generation;
    bool refresh;
    std::wstring requested;
    FetchedPage page;
};

// Owns one reference to the browser. It is released after the navigation has been passed on, or in
// newWindow when the message cannot be posted.
struct OtherNavigation {
    IWebBrowser2* browser;
    std::wstring url;
};

namespace {

struct FetchJob {
    HWND window;
    LoadResult* result;
    long forcedFailure;
};

// Runs on the worker and never touches the browser object, only the window handle and the job it
// owns. A forced failure fills in the result without any request, so it takes the same way back as
// a real one.
DWORD WINAPI fetchThread(void* parameter) {
    auto* job = static_cast<FetchJob*>(parameter);
    if (job->forcedFailure != 0) {
        job->result->page.finalUrl = job->result->requested;
        job->result->page.failure = job->forcedFailure;
    } else {
        job->result->page = fetchPage(job->result->requested);
    }
    // Posting fails when the window has been destroyed in the meantime; no receiver will then
    // delete the result, so it is deleted here.
    if (!PostMessageW(job->window, kLoadedMessage, 0, reinterpret_cast<LPARAM>(job->result))) {
        delete job->result;
    }
    delete job;
    return 0;
}

// The caller owns the returned string and must free it, directly or by clearing the VARIANT that
// holds it.
BSTR bstr(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Follows by-reference variants down to the string inside. A null pointer or another type, such as
// a number, gives an empty string and not an error.
std::wstring textOf(const VARIANT* value) {
    if (!value) {
        return {};
    }
    if (V_VT(value) == (VT_BYREF | VT_VARIANT)) {
        return textOf(V_VARIANTREF(value));
    }
    if (V_VT(value) == VT_BSTR && V_BSTR(value)) {
        return std::wstring(V_BSTR(value), SysStringLen(V_BSTR(value)));
    }
    return {};
}

// Only the address of the inner variant is stored, so it must stay alive until the event has been
// fired, and it is the inner one that gets cleared.
VARIANT byRefVariant(VARIANT* inner) {
    VARIANT outer;
    VariantInit(&outer);
    V_VT(&outer) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&outer) = inner;
    return outer;
}

// Takes no reference of its own, so the result must not be passed to VariantClear, which would
// release one that was never added.
VARIANT dispatchArgument(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    return value;
}

// Lets a sink write its answer straight into the caller's local flag, which the caller reads after
// fire returns.
VARIANT boolRef(VARIANT_BOOL* flag) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&value) = flag;
    return value;
}

} // namespace

StandInBrowser::StandInBrowser() : m_frame(new FrameObject) {
    registerWindowClass();
}

// Closing comes first because it still needs the in-place site and the control's number to report
// the end of the window. The site, the sinks and the frame are let go after that.
StandInBrowser::~StandInBrowser() {
    Close(OLECLOSE_NOSAVE);
    SetClientSite(nullptr);
    for (const Sink& sink : m_sinks) {
        sink.events->Release();
    }
    m_frame->Release();
}

void StandInBrowser::journal(const std::wstring& line) const {
    standin::journal(m_number, line);
}

HRESULT STDMETHODCALLTYPE StandInBrowser::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    // The interfaces are separate bases with pointers of their own, so a cast must name the right
    // one. IUnknown is given through IWebBrowser2 each time, as COM compares that pointer to tell
    // whether two interfaces are one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IWebBrowser) || IsEqualIID(iid, IID_IWebBrowserApp) ||
        IsEqualIID(iid, IID_IWebBrowser2)) {
        *object = static_cast<IWebBrowser2*>(this);
    } else if (IsEqualIID(iid, IID_IOleObject)) {
        *object = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
        *object = static_cast<IOleInPlaceObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
        *object = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE StandInBrowser::AddRef() {
    return ++m_references;
}

ULONG STDMETHODCALLTYPE StandInBrowser::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

// --- navigation --------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE StandInBrowser::Navigate(BSTR url, VARIANT*, VARIANT* target, VARIANT*,
                                                   VARIANT*) {
    // A null address is taken as an empty one. SysStringLen gives the length, so the text is not
    // cut at an embedded zero.
    const std::wstring address = url ? std::wstring(url, SysStringLen(url)) : std::wstring();
    journal(L"navigate " + address);
    // The real control asks its hosts before it returns from Navigate.
    if (fireBeforeNavigate2(self(), address, textOf(target))) {
        return S_OK;
    }
    load(address, false);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target,
                                                    VARIANT* postData, VARIANT* headers) {
    const std::wstring address = textOf(url);
    // Navigate copies the text, so the temporary string stays owned here and is freed after the
    // call.
    BSTR text = bstr(address);
    const HRESULT result = Navigate(text, flags, target, postData, headers);
    SysFreeString(text);
    return result;
}

// Loads the current address again without asking through BeforeNavigate2. Before any page has been
// shown the address is empty, and only the journal line is written.
HRESULT STDMETHODCALLTYPE StandInBrowser::Refresh() {
    journal(L"refresh " + m_url);
    if (!m_url.empty()) {
        load(m_url, true);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::Stop() {
    journal(L"stop");
    // The worker cannot be interrupted; raising the generation makes loaded discard its result
    // when it arrives.
    ++m_generation;
    m_busy = false;
    if (m_readyState == READYSTATE_LOADING) {
        m_readyState = READYSTATE_INTERACTIVE;
    }
    return S_OK;
}

void StandInBrowser::load(const std::wstring& url, bool refresh) {
    // Must be raised before the LoadResult copies it. If one load runs as 5 and a second starts as
    // 6, the first result still says 5 when it arrives and is dropped, whichever request finishes
    // first.
    ++m_generation;
    m_busy = true;
    m_readyState = READYSTATE_LOADING;
    if (!m_window) {
        // Not in place yet: the real control keeps the request for when it is; the stand-in
        // has nowhere to report to and loads nothing.
        return;
    }
    auto* job =
        new FetchJob{m_window, new LoadResult{m_generation, refresh, url, {}}, m_forcedFailure};
    // The "fail" command counts for one load only. It is used up here, and not above, so a load
    // without a window leaves it waiting.
    m_forcedFailure = 0;
    HANDLE thread = CreateThread(nullptr, 0, fetchThread, job, 0, nullptr);
    // The worker does not need the handle, so closing it at once leaves the thread running. If no
    // thread started, nobody else will free the job and its result.
    if (thread) {
        CloseHandle(thread);
    } else {
        delete job->result;
        delete job;
    }
}

// Finishes a load on the window's thread. The sinks hear NavigateError first if it failed, then
// NavigateComplete2 unless it was a refresh, then TitleChange and DocumentComplete. The result
// stays owned by handle, which deletes it after the early returns as well.
void StandInBrowser::loaded(LoadResult* result) {
    if (result->generation != m_generation) {
        return; // stopped, or another navigation went ahead of it
    }
    const FetchedPage& page = result->page;
    if (page.failure != 0) {
        journal(L"failed " + result->requested + L" code=" + std::to_wstring(page.failure));
        VARIANT url;
        VariantInit(&url);
        V_VT(&url) = VT_BSTR;
        V_BSTR(&url) = bstr(result->requested);
        VARIANT frame;
        VariantInit(&frame);
        V_VT(&frame) = VT_BSTR;
        V_BSTR(&frame) = bstr(L"");
        VARIANT status;
        VariantInit(&status);
        V_VT(&status) = VT_I4;
        V_I4(&status) = page.failure;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // In the event's declared order: browser, address, frame name, status code, cancel flag.
        // The inner variants are locals that are cleared once the sinks have returned.
        std::vector<VARIANT> arguments{dispatchArgument(self()), byRefVariant(&url),
                                       byRefVariant(&frame), byRefVariant(&status),
                                       boolRef(&cancel)};
        fire(DISPID_NAVIGATEERROR, arguments);
        VariantClear(&url);
        VariantClear(&frame);
        journal(std::wstring(L"NavigateError cancel=") + (cancel ? L"1" : L"0"));
        m_busy = false;
        m_readyState = READYSTATE_COMPLETE;
        // The host has taken over the failure. The earlier address and title stay, and no
        // completion events follow, though the control already counts as idle.
        if (cancel) {
            return;
        }
        // The control's own page for a failed load, at the address that failed.
        m_url = result->requested;
        m_title = kErrorPageTitle;
    } else {
        m_url = page.finalUrl;
        // A page without a title goes by its final address, so TitleChange still has something to
        // carry.
        m_title = page.title.empty() ? page.finalUrl : page.title;
    }
    // The document is made as the navigation completes, before the control tells its hosts.
    m_hasDocument = true;
    if (!result->refresh) {
        fireUrlEvent(DISPID_NAVIGATECOMPLETE2, m_url);
    }
    // The null object only makes an empty slot, which the next two lines turn into a string.
    std::vector<VARIANT> title{dispatchArgument(nullptr)};
    V_VT(&title[0]) = VT_BSTR;
    V_BSTR(&title[0]) = bstr(m_title);
    fire(DISPID_TITLECHANGE, title);
    VariantClear(&title[0]);
    // Set before DocumentComplete, so that a host asking for Busy or ReadyState inside that event
    // finds the load finished.
    m_busy = false;
    m_readyState = READYSTATE_COMPLETE;
    fireUrlEvent(DISPID_DOCUMENTCOMPLETE, m_url);
    journal(L"loaded " + m_url + L" title=" + m_title);
    InvalidateRect(m_window, nullptr, TRUE);
}

// Asks the sinks about a navigation and returns true when one cancels it. The first argument tells
// them who navigates: the browser itself for the page, or m_frame for a link inside a frame. A new
// address written by a sink is not read back; callers go on with the one they passed in.
bool StandInBrowser::fireBeforeNavigate2(IDispatch* from, const std::wstring& address,
                                         const std::wstring& target) {
    VARIANT url;
    VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = bstr(address);
    VARIANT flags;
    VariantInit(&flags);
    V_VT(&flags) = VT_I4;
    V_I4(&flags) = 0;
    VARIANT frame;
    VariantInit(&frame);
    V_VT(&frame) = VT_BSTR;
    V_BSTR(&frame) = bstr(target);
    // Left empty, as nothing is posted; it owns nothing and needs no clearing below.
    VARIANT postData;
    VariantInit(&postData);
    VARIANT headers;
    VariantInit(&headers);
    V_VT(&headers) = VT_BSTR;
    V_BSTR(&headers) = bstr(L"");
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<VARIANT> arguments{
        dispatchArgument(from),  byRefVariant(&url),     byRefVariant(&flags), byRefVariant(&frame),
        byRefVariant(&postData), byRefVariant(&headers), boolRef(&cancel)};
    fire(DISPID_BEFORENAVIGATE2, arguments);
    VariantClear(&url);
    VariantClear(&frame);
    VariantClear(&headers);
    journal(L"BeforeNavigate2 " + address + (from == self() ? L"" : L" frame") +
            (cancel ? L" cancel=1" : L" cancel=0"));
    return cancel != VARIANT_FALSE;
}

void StandInBrowser::fireUrlEvent(DISPID id, const std::wstring& address) {
    VARIANT url;
    VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = bstr(address);
    std::vector<VARIANT> arguments{dispatchArgument(self()), byRefVariant(&url)};
    fire(id, arguments);
    VariantClear(&url);
}

void StandInBrowser::fire(DISPID id, std::vector<VARIANT>& arguments) {
    // IDispatch takes the arguments last first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A sink may go (or the host release the control) while an event is delivered.
    AddRef();
    // The copy, with a reference for each sink, lets Advise and Unadvise change m_sinks during
    // delivery. A sink removed midway still gets this event.
    std::vector<IDispatch*> sinks;
    for (const Sink& sink : m_sinks) {
        sink.events->AddRef();
        sinks.push_back(sink.events);
    }
    // The sinks are called one after another with the same parameters, so a later one sees a
    // cancel flag set by an earlier one.
    for (IDispatch* events : sinks) {
        events->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                       nullptr, nullptr);
        events->Release();
    }
    // This may drop the last reference and delete the object, so no member is touched after it.
    // Callers that go on using members need a reference of their own.
    Release();
}

// Offers a new window to the host through NewWindow3 and sends the address to the browser it
// answers with. Cancelling wins over an answer; with neither, only the journal records the window.
void StandInBrowser::newWindow(const std::wstring& url, long flags, int width, int height) {
    IDispatch* answer = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT disp;
    VariantInit(&disp);
    V_VT(&disp) = VT_BYREF | VT_DISPATCH;
    // A sink stores its browser here together with a reference, which is released below on
    // whichever path is taken.
    V_DISPATCHREF(&disp) = &answer;
    VARIANT flagValue;
    VariantInit(&flagValue);
    V_VT(&flagValue) = VT_I4;
    V_I4(&flagValue) = flags;
    VARIANT context;
    VariantInit(&context);
    V_VT(&context) = VT_BSTR;
    V_BSTR(&context) = bstr(m_url);
    VARIANT address;
    VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = bstr(url);
    std::vector<VARIANT> arguments{disp, boolRef(&cancel), flagValue, context, address};
    fire(DISPID_NEWWINDOW3, arguments);
    VariantClear(&context);
    VariantClear(&address);
    journal(L"NewWindow3 " + url + L" flags=" + std::to_wstring(flags) +
            (answer ? L" answered=1" : L" answered=0") + (cancel ? L" cancel=1" : L" cancel=0"));
    if (cancel) {
        if (answer) {
            answer->Release();
        }
        return;
    }
    if (!answer) {
        // The real control would open a browser of its own, outside the host.
        journal(L"separate-window " + url);
        return;
    }
    IWebBrowser2* other = nullptr;
    // Swaps the plain answer for the browser interface. From here the reference in other has to
    // reach the queued navigation or be released.
    answer->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&other));
    answer->Release();
    if (!other) {
        journal(L"new-window-not-a-browser " + url);
        return;
    }
    // The real control tells the new window's browser the size window.open named, after the
    // event and on that browser's own connection.
    HWND otherWindow = nullptr;
    IOleWindow* inPlace = nullptr;
    if (SUCCEEDED(other->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&inPlace)))) {
        inPlace->GetWindow(&otherWindow);
        inPlace->Release();
    }
    // One positive measure is enough to send both, so 640 with no height reports 640 and 0. It is
    // posted ahead of the navigation, and windows on the same thread therefore handle the size
    // first.
    if ((width > 0 || height > 0) && otherWindow) {
        PostMessageW(otherWindow, kWindowSizeMessage, static_cast<WPARAM>(width), height);
    }
    // The new window loads after the event, not inside it.
    auto* navigation = new OtherNavigation{other, url};
    // Goes to this control's own window, not the new one, and hands over the browser reference.
    // After a failed post both are given up here.
    if (!PostMessageW(m_window, kNavigateOtherMessage, 0, reinterpret_cast<LPARAM>(navigation))) {
        other->Release();
        delete navigation;
    }
}

// --- the test's commands and the agent's clicks -------------------------------------------------

void StandInBrowser::command(const std::wstring& line) {
    journal(L"command " + line);
    const auto space = line.find(L' ');
    const std::wstring verb = line.substr(0, space);
    std::wstring rest = space == std::wstring::npos ? std::wstring() : line.substr(space + 1);
    const auto second = rest.find(L' ');
    const std::wstring first = rest.substr(0, second);
    const std::wstring more =
        second == std::wstring::npos ? std::wstring() : rest.substr(second + 1);
    const auto clickAt = [this] {
        // A real click: the button goes down and up over the page, through the host's loop.
        RECT area{};
        GetClientRect(m_window, &area);
        // The middle of the client area: 400, 300 for a window of 800 by 600. The messages carry
        // no address, so m_pending has to be filled before they are posted, and click picks it up
        // on the button-up.
        const LPARAM where = MAKELPARAM(area.right / 2, area.bottom / 2);
        PostMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, where);
        PostMessageW(m_window, WM_LBUTTONUP, 0, where);
    };
    if (verb == L"click") {
        m_pending = {PendingClick::Kind::Link, first, more, 0, 0};
        clickAt();
    } else if (verb == L"frame-click") {
        m_pending = {PendingClick::Kind::Frame, first, L"frame", 0, 0};
        clickAt();
    } else if (verb == L"open") {
        // "click" or "script", then the width and the height window.open names, where it does.
        wchar_t* end = nullptr;
        const std::wstring how = more.substr(0, more.find(L' '));
        const std::wstring sizes =
            more.find(L' ') == std::wstring::npos ? std::wstring() : more.substr(more.find(L' '));
        // The remainder keeps its leading blank, which wcstol skips. From " 640 480" the first
        // call reads 640 and leaves end at " 480" for the second. Without sizes both come out as
        // 0, which newWindow takes as not given.
        const int width = static_cast<int>(std::wcstol(sizes.c_str(), &end, 10));
        const int height = static_cast<int>(std::wcstol(end, nullptr, 10));
        if (how == L"click") {
            m_pending = {PendingClick::Kind::Open, first, L"_blank", width, height};
            clickAt();
        } else {
            // No click stands behind this one, so the flags are 0 and the event fires at once,
            // inside the command.
            newWindow(first, 0, width, height);
        }
    } else if (verb == L"script") {
        if (!fireBeforeNavigate2(self(), first, L"")) {
            load(first, false);
        }
    } else if (verb == L"close") {
        VARIANT isChild;
        VariantInit(&isChild);
        V_VT(&isChild) = VT_BOOL;
        V_BOOL(&isChild) = VARIANT_FALSE;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        std::vector<VARIANT> arguments{isChild, boolRef(&cancel)};
        fire(DISPID_WINDOWCLOSING, arguments);
        journal(std::wstring(L"WindowClosing cancel=") + (cancel ? L"1" : L"0"));
        // Even when no sink objects, the window and its registration remain; only the journal
        // shows the close.
        if (!cancel) {
            // The real control would ask the agent, then close its host's window.
            journal(L"closed");
        }
    } else if (verb == L"fail") {
        // Base 0 takes both forms: "404" is decimal and "0x800C0005" hexadecimal. The unsigned
        // parse matters for the second, which lies above the largest 32-bit signed long; the cast
        // then gives the negative value -2146697211. "fail 0" withdraws a failure still waiting.
        m_forcedFailure = static_cast<long>(std::wcstoul(first.c_str(), nullptr, 0));
    } else {
        journal(L"unknown-command " + line);
    }
}

void StandInBrowser::click() {
    // Copied and reset before any event fires, so a command handled while a sink runs can set up
    // its own click without this one wiping it out afterwards.
    const PendingClick pending = m_pending;
    m_pending = {};
    switch (pending.kind) {
    case PendingClick::Kind::None:
        return;
    case PendingClick::Kind::Frame:
        // Nothing is fetched for a frame; when no sink cancels, the journal line is the whole
        // load.
        if (!fireBeforeNavigate2(m_frame, pending.url, pending.target)) {
            journal(L"frame-loaded " + pending.url);
        }
        return;
    case PendingClick::Kind::Open:
        newWindow(pending.url, kFromAClick, pending.width, pending.height);
        return;
    case PendingClick::Kind::Link:
        break;
    }
    const std::wstring& target = pending.target;
    // These targets stay in this window. Another name, such as "_blank" or "news", asks for a new
    // one, without a size because a link names none.
    if (target.empty() || target == L"_self" || target == L"_top" || target == L"_parent") {
        if (!fireBeforeNavigate2(self(), pending.url, target)) {
            load(pending.url, false);
        }
        return;
    }
    newWindow(pending.url, kFromAClick, 0, 0);
}

void StandInBrowser::paint() {
    // BeginPaint also marks the area as drawn; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_window, &paint);
    RECT area{};
    GetClientRect(m_window, &area);
    FillRect(dc, &area, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = m_title + L"\n" + m_url;
    // Leaves a margin of 8 pixels around the title and the address.
    InflateRect(&area, -8, -8);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_WORDBREAK);
    EndPaint(m_window, &paint);
}

// Runs on the thread that owns the window. The private messages carry heap objects in lParam,
// except the size message, and each handler frees what it received.
LRESULT StandInBrowser::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONUP:
        click();
        return 0;
    case kCommandMessage: {
        auto* line = reinterpret_cast<std::wstring*>(lParam);
        // A host may release the control in answer to an event. This reference keeps the members
        // valid until the command has finished.
        AddRef();
        command(*line);
        delete line;
        Release();
        return 0;
    }
    case kLoadedMessage: {
        auto* result = reinterpret_cast<LoadResult*>(lParam);
        AddRef();
        loaded(result);
        delete result;
        Release();
        return 0;
    }
    case kWindowSizeMessage: {
        AddRef();
        // Fires width, then height, as two separate events with the number passed by value.
        for (const auto& [id, size] :
             {std::pair{DISPID_WINDOWSETWIDTH, static_cast<LONG>(wParam)},
              std::pair{DISPID_WINDOWSETHEIGHT, static_cast<LONG>(lParam)}}) {
            VARIANT value;
            VariantInit(&value);
            V_VT(&value) = VT_I4;
            V_I4(&value) = size;
            std::vector<VARIANT> arguments{value};
            fire(id, arguments);
            journal((id == DISPID_WINDOWSETWIDTH ? L"WindowSetWidth " : L"WindowSetHeight ") +
                    std::to_wstring(size));
        }
        Release();
        return 0;
    }
    case kNavigateOtherMessage: {
        auto* navigation = reinterpret_cast<OtherNavigation*>(lParam);
        VARIANT url;
        VariantInit(&url);
        V_VT(&url) = VT_BSTR;
        V_BSTR(&url) = bstr(navigation->url);
        // The other browser asks its own sinks before it loads, so they must have been connected
        // by now to hear of it. The reference that came with the message ends below.
        navigation->browser->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
        VariantClear(&url);
        navigation->browser->Release();
        delete navigation;
        return 0;
    }
    default:
        return DefWindowProcW(m_window, msg, wParam, lParam);
    }
}

// --- state ---------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE StandInBrowser::get_Document(IDispatch** document) {
    if (!document) {
        return E_POINTER;
    }
    // There is no document object model: the host reads none.
    *document = nullptr;
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT* in,
                                                 VARIANT*) {
    if (command != OLECMDID_OPTICAL_ZOOM) {
        return E_NOTIMPL;
    }
    // Only a plain 32-bit integer is read; another type or a null pointer counts as 0 and is
    // journalled that way.
    const long percent = in && V_VT(in) == VT_I4 ? V_I4(in) : 0;
    // The real control has nothing to zoom before its first document, and refuses the zoom.
    if (!m_hasDocument) {
        journal(L"zoom-refused " + std::to_wstring(percent));
        return E_FAIL;
    }
    journal(L"zoom " + std::to_wstring(percent));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_LocationName(BSTR* name) {
    if (!name) {
        return E_POINTER;
    }
    *name = bstr(m_title);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_LocationURL(BSTR* url) {
    if (!url) {
        return E_POINTER;
    }
    *url = bstr(m_url);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_Busy(VARIANT_BOOL* busy) {
    if (!busy) {
        return E_POINTER;
    }
    *busy = m_busy ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_ReadyState(READYSTATE* state) {
    if (!state) {
        return E_POINTER;
    }
    *state = m_readyState;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_Silent(VARIANT_BOOL* silent) {
    if (!silent) {
        return E_POINTER;
    }
    *silent = m_silent;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::put_Silent(VARIANT_BOOL silent) {
    // A caller may pass 1 for true; this stores the standard VARIANT_TRUE, which is -1.
    m_silent = silent ? VARIANT_TRUE : VARIANT_FALSE;
    journal(std::wstring(L"silent ") + (m_silent ? L"1" : L"0"));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::get_RegisterAsBrowser(VARIANT_BOOL* value) {
    if (!value) {
        return E_POINTER;
    }
    *value = m_registerAsBrowser;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::put_RegisterAsBrowser(VARIANT_BOOL value) {
    m_registerAsBrowser = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// --- embedding -----------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE StandInBrowser::SetClientSite(IOleClientSite* site) {
    // The site is held by reference until it is replaced. Passing null just lets it go, as the
    // destructor does.
    if (m_site) {
        m_site->Release();
    }
    m_site = site;
    if (m_site) {
        m_site->AddRef();
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::GetClientSite(IOleClientSite** site) {
    if (!site) {
        return E_POINTER;
    }
    *site = m_site;
    if (m_site) {
        m_site->AddRef();
    }
    return S_OK;
}

// The save option is ignored, since there is nothing to save. A second call, such as the one from
// the destructor, finds neither window nor site and does nothing.
HRESULT STDMETHODCALLTYPE StandInBrowser::Close(DWORD) {
    InPlaceDeactivate();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG,
                                                 HWND parent, LPCRECT position) {
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_UIACTIVATE && verb != OLEIVERB_SHOW) {
        return OLEOBJ_S_INVALIDVERB;
    }
    // The window is made at the first activation only; later verbs keep it and at most move the
    // focus. After InPlaceDeactivate a new activation makes another window, which also gets a new
    // number.
    if (!m_window) {
        // The site given with the verb goes before the one stored by SetClientSite.
        IOleClientSite* from = site ? site : m_site;
        if (!from || !parent) {
            return E_INVALIDARG;
        }
        // The reference obtained here is kept in the member, for later activation calls, until
        // InPlaceDeactivate releases it.
        from->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_inPlaceSite));
        if (!m_inPlaceSite || m_inPlaceSite->CanInPlaceActivate() != S_OK) {
            return E_FAIL;
        }
        m_inPlaceSite->OnInPlaceActivate();
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT place{};
        RECT clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        m_inPlaceSite->GetWindowContext(&frame, &document, &place, &clip, &info);
        if (frame) {
            // Only the rectangle is wanted at this point, but the frame and document come with
            // references that have to be returned.
            frame->Release();
        }
        if (document) {
            document->Release();
        }
        const RECT area = position ? *position : place;
        m_window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                   area.left, area.top, area.right - area.left,
                                   area.bottom - area.top, parent, nullptr, thisModule(), nullptr);
        if (!m_window) {
            return E_FAIL;
        }
        // From here on messages reach handle. The pointer holds no reference, so InPlaceDeactivate
        // must clear it before the object goes.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Must come before the journal line, which is written under the number assigned here.
        m_number = registerControl(m_window);
        journal(L"created");
    }
    if (verb == OLEIVERB_UIACTIVATE && m_inPlaceSite) {
        m_inPlaceSite->OnUIActivate();
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT place{};
        RECT clip{};
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof info;
        m_inPlaceSite->GetWindowContext(&frame, &document, &place, &clip, &info);
        if (frame) {
            // Makes this object the frame's active one, so that the frame can offer it key presses
            // through TranslateAccelerator.
            frame->SetActiveObject(static_cast<IOleInPlaceActiveObject*>(this), nullptr);
            frame->Release();
        }
        if (document) {
            document->Release();
        }
        SetFocus(m_window);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::GetUserClassID(CLSID* clsid) {
    if (!clsid) {
        return E_POINTER;
    }
    *clsid = CLSID_WebBrowser;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) {
        return E_POINTER;
    }
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    return S_OK;
}

// Reports E_FAIL with a null handle while the control is not in place; newWindow relies on such a
// null to leave out the size message.
HRESULT STDMETHODCALLTYPE StandInBrowser::GetWindow(HWND* window) {
    if (!window) {
        return E_POINTER;
    }
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::InPlaceDeactivate() {
    if (m_window) {
        // Unregistering first keeps the pipe's reader from finding a window that is going away.
        // The browser pointer is cleared next, so the messages sent by DestroyWindow no longer
        // reach handle.
        unregisterControl(m_number);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        m_window = nullptr;
        // Makes loads begun for the old window outdated, even if the control is activated again.
        ++m_generation;
        journal(L"destroyed");
    }
    if (m_inPlaceSite) {
        m_inPlaceSite->OnInPlaceDeactivate();
        m_inPlaceSite->Release();
        m_inPlaceSite = nullptr;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::UIDeactivate() {
    if (m_inPlaceSite) {
        m_inPlaceSite->OnUIDeactivate(FALSE);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::SetObjectRects(LPCRECT position, LPCRECT) {
    if (m_window && position) {
        MoveWindow(m_window, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::TranslateAccelerator(LPMSG msg) {
    if (!msg || msg->message != WM_KEYDOWN) {
        return S_FALSE;
    }
    // Key presses are recorded before it is decided whether they mean anything here, so the
    // journal also shows those handed back with S_FALSE.
    journal(L"key " + std::to_wstring(msg->wParam));
    // The high bit of the result means the key is down, which makes the value negative.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (msg->wParam == VK_F5 || (control && msg->wParam == 'R')) {
        Refresh();
        return S_OK;
    }
    return S_FALSE;
}

// --- events
// ----------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE StandInBrowser::FindConnectionPoint(REFIID iid,
                                                              IConnectionPoint** point) {
    if (!point) {
        return E_POINTER;
    }
    // Only the browser's main event interface has a connection point, and this object is that
    // point itself, so the caller gets another reference to it.
    if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::GetConnectionInterface(IID* iid) {
    if (!iid) {
        return E_POINTER;
    }
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE
StandInBrowser::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) {
        return E_POINTER;
    }
    *container = static_cast<IConnectionPointContainer*>(this);
    AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) {
        return E_POINTER;
    }
    IDispatch* events = nullptr;
    // The specific event interface is tried first, then plain IDispatch, which is all that fire
    // needs. The reference gained here stays in m_sinks until Unadvise or the destructor releases
    // it.
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&events))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events)))) {
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = m_nextCookie++;
    m_sinks.push_back({*cookie, events});
    journal(L"advise");
    return S_OK;
}

HRESULT STDMETHODCALLTYPE StandInBrowser::Unadvise(DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie == cookie) {
            it->events->Release();
            // Erasing invalidates the iterator, so the loop must be left at once. An unknown
            // cookie falls through to the error below.
            m_sinks.erase(it);
            journal(L"unadvise");
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

} // namespace standin
