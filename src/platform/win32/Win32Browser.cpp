#include "Win32Browser.h"

#include "NavigateErrorCode.h"
#include "WideText.h"
#include "Win32Platform.h"
#include "WindowClass.h"
#include "toolkit/BrowserEvents.h"
#include "toolkit/Error.h"

#include <ocidl.h>
#include <oleauto.h>
#include <shlwapi.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kHostClass[] = L"OrvanekfBrowserHost";
// Posted to the host window for each event that waits for the control's call to return.
constexpr UINT kPostedEventMessage = WM_APP + 0x31;
// The new-window flags the control sets for a window the agent asked for: by a click or a key
// (NWMF_USERINITED), or by "open in new window" in its context menu (NWMF_USERREQUESTED).
constexpr long kAgentsWindow = 0x2 | 0x80;

LRESULT CALLBACK hostProcedure(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kPostedEventMessage) {
        if (auto* browser =
                reinterpret_cast<Win32Browser*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA))) {
            browser->deliverPosted();
        }
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

void registerHostClass() {
    static const ATOM atom = registerWindowClass(kHostClass, hostProcedure, COLOR_WINDOW);
    if (atom == 0) {
        throw toolkit::Error("the browser's window class cannot be registered");
    }
}

// A BSTR that is freed with the system's allocator when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const std::wstring& text)
        : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR get() const { return m_text; }
    BSTR* put() {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }

private:
    BSTR m_text = nullptr;
};

// F5 or Ctrl+R, as the control takes them for a reload.
bool isReloadKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) {
        return false;
    }
    return msg.wParam == VK_F5 ||
           (msg.wParam == 'R' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0);
}

} // namespace

Win32Browser::Win32Browser(Win32Platform& platform, HWND owner, const toolkit::PixelRect& bounds)
    : m_platform(platform), m_owner(owner) {
    registerHostClass();
    m_host.reset(CreateWindowExW(
        0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, bounds.x,
        bounds.y, bounds.width, bounds.height, owner, nullptr, moduleInstance(), nullptr));
    if (!m_host) {
        throw toolkit::Error("the browser's window cannot be created");
    }
    SetWindowLongPtrW(m_host.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    embed(owner);
    m_platform.browserCreated(*this);
}

void Win32Browser::embed(HWND owner) {
    m_site = ComPtr<BrowserSite>::adopt(new BrowserSite(m_host.get(), owner));
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                m_object.putVoid()))) {
        return;
    }
    auto* clientSite = static_cast<IOleClientSite*>(m_site.get());
    m_object->SetClientSite(clientSite);
    OleSetContainedObject(m_object.get(), TRUE);
    RECT area{};
    GetClientRect(m_host.get(), &area);
    m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, m_host.get(), &area);
    m_browser = m_object.query<IWebBrowser2>(IID_IWebBrowser2);
    // The control stays as it is made, not Silent: Silent keeps it from displaying any dialog
    // box, the page's own alert, confirm and prompt and the file download dialog among them,
    // and the agent needs those. Script errors are kept quiet by the site's command target
    // instead (BrowserSite).
    connectEvents();
}

void Win32Browser::connectEvents() {
    const auto container = m_object.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!container ||
        FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, m_connection.put()))) {
        return;
    }
    m_sink = ComPtr<BrowserEventSink>::adopt(new BrowserEventSink(*this));
    if (FAILED(m_connection->Advise(m_sink.get(), &m_cookie))) {
        m_connection.reset();
        m_cookie = 0;
    }
}

Win32Browser::~Win32Browser() {
    m_platform.browserDestroyed(*this);
    SetWindowLongPtrW(m_host.get(), GWLP_USERDATA, 0);
    if (m_sink) {
        m_sink->detach();
    }
    if (m_connection) {
        m_connection->Unadvise(m_cookie);
        m_connection.reset();
    }
    if (m_object) {
        if (auto inPlace = m_object.query<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
            inPlace->InPlaceDeactivate();
        }
        m_object->Close(OLECLOSE_NOSAVE);
        m_object->SetClientSite(nullptr);
    }
    m_browser.reset();
    m_object.reset();
    m_site.reset();
    removePage();
}

void Win32Browser::removePage() {
    if (!m_pageFile.empty()) {
        DeleteFileW(m_pageFile.c_str());
        m_pageFile.clear();
    }
}

void Win32Browser::navigate(const std::string& url) {
    if (!m_browser) {
        return;
    }
    const Bstr address(toWide(url));
    VARIANT empty;
    VariantInit(&empty);
    ++m_clientCalls;
    m_browser->Navigate(address.get(), &empty, &empty, &empty, &empty);
    --m_clientCalls;
}

void Win32Browser::showHtml(const std::string& html) {
    if (!m_browser) {
        return;
    }
    std::wstring folder(MAX_PATH + 1, L'\0');
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0 || length > folder.size()) {
        return;
    }
    folder.resize(length);
    // A file for each browser: a page window's or the login window's page must not take the
    // place of the console's, nor go with another browser.
    static unsigned browsers = 0;
    const std::wstring file = m_pageFile.empty() ? folder + L"Orvanekf-page-" +
                                                       std::to_wstring(GetCurrentProcessId()) +
                                                       L"-" + std::to_wstring(++browsers) + L".html"
                                                 : m_pageFile;
    HANDLE created = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
        return;
    }
    m_pageFile = file;
    UniqueHandle out(created);
    // The byte-order mark settles the encoding before the control reads the page's own
    // declaration.
    const std::string bytes = "\xEF\xBB\xBF" + html;
    DWORD written = 0;
    if (!WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
        return;
    }
    out.reset();
    navigate(fromWide(file));
}

void Win32Browser::setZoom(int percent) {
    m_zoom = percent;
    m_zoomWaits = true;
    applyZoom();
}

void Win32Browser::applyZoom() {
    if (!m_browser || !m_hasDocument || !m_zoomWaits) {
        return;
    }
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_I4;
    in.lVal = m_zoom;
    // A control that refuses it while its document is only beginning is given it again when the
    // document is complete; one that cannot zoom at all shows the pages at their size.
    if (SUCCEEDED(
            m_browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr))) {
        m_zoomWaits = false;
    }
}

void Win32Browser::setBounds(const toolkit::PixelRect& bounds) {
    MoveWindow(m_host.get(), bounds.x, bounds.y, bounds.width, bounds.height, TRUE);
    if (!m_object) {
        return;
    }
    // The control does not follow its host window by itself: it is told its new place.
    if (auto inPlace = m_object.query<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
        const RECT area{0, 0, bounds.width, bounds.height};
        inPlace->SetObjectRects(&area, &area);
    }
}

std::string Win32Browser::locationName() const {
    if (!m_browser) {
        return {};
    }
    Bstr name;
    if (FAILED(m_browser->get_LocationName(name.put())) || !name.get()) {
        return {};
    }
    return fromWide(std::wstring_view(name.get(), SysStringLen(name.get())));
}

bool Win32Browser::takeFocus() {
    if (!m_object) {
        return false;
    }
    RECT area{};
    GetClientRect(m_host.get(), &area);
    if (FAILED(m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr,
                                static_cast<IOleClientSite*>(m_site.get()), 0, m_host.get(),
                                &area))) {
        return false;
    }
    // The control is meant to take the focus as it becomes active; where it leaves the focus
    // where it was (Wine's does), its own window takes it, so that the keys go its way.
    if (!IsChild(m_host.get(), GetFocus())) {
        HWND window = nullptr;
        const auto inPlace = m_object.query<IOleInPlaceObject>(IID_IOleInPlaceObject);
        if (!inPlace || FAILED(inPlace->GetWindow(&window)) || !window) {
            return false;
        }
        SetFocus(window);
    }
    return true;
}

bool Win32Browser::translateAccelerator(MSG& msg) {
    if (!m_object || !IsChild(m_host.get(), msg.hwnd)) {
        return false;
    }
    // The control's own reload would fetch again what it shows, which after a failed load is
    // the client's own page; the client is asked first, and asks for the failed address then.
    if (m_events && isReloadKey(msg) && !m_events->browserKeyPressed(toolkit::BrowserKey::Reload)) {
        return true;
    }
    auto active = m_object.query<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    return active && active->TranslateAccelerator(&msg) == S_OK;
}

ComPtr<IDispatch> Win32Browser::dispatch() const {
    return m_browser.query<IDispatch>(IID_IDispatch);
}

bool Win32Browser::isPage(IDispatch* from) const {
    // The same object is the same IUnknown: a frame's browser object is another.
    if (!from || !m_browser) {
        return false;
    }
    ComPtr<IUnknown> theirs;
    from->QueryInterface(IID_IUnknown, theirs.putVoid());
    const auto ours = m_browser.query<IUnknown>(IID_IUnknown);
    return theirs && theirs.get() == ours.get();
}

bool Win32Browser::isOwnPage(const std::string& url) const {
    if (m_pageFile.empty()) {
        return false;
    }
    // The control names a file it shows by the path it was given or by its file: address.
    std::wstring path = toWide(url);
    if (url.starts_with("file:")) {
        std::wstring local(MAX_PATH + 1, L'\0');
        DWORD length = static_cast<DWORD>(local.size());
        if (FAILED(PathCreateFromUrlW(path.c_str(), local.data(), &length, 0))) {
            return false;
        }
        local.resize(length);
        path = local;
    }
    return lstrcmpiW(path.c_str(), m_pageFile.c_str()) == 0;
}

bool Win32Browser::agentInputHere() const {
    const HWND target = m_platform.inputTarget();
    return target && (target == m_host.get() || IsChild(m_host.get(), target));
}

bool Win32Browser::cancelBeforeNavigate2(IDispatch* from, const std::string& url) {
    if (isPage(from) && !url.starts_with("res:")) {
        // A navigation of its own, not the control's page for the failed one (a res: address
        // of the control's resources, where the control asks about that page at all).
        m_failedUrl.clear();
    }
    if (!m_events || m_clientCalls > 0 || !isPage(from) || !agentInputHere()) {
        return false;
    }
    // Nothing of this browser is touched after the handler: it may have closed its form.
    return !m_events->BeforeNavigate2(url, false);
}

IDispatch* Win32Browser::answerNewWindow3(const std::string& url, long flags, bool& cancel) {
    // A window that no click of the agent opened, and every window while the client listens to
    // none of this browser's events, is not opened: the control would otherwise open it in a
    // browser of the system's, outside the session.
    cancel = true;
    if (!m_events || m_clientCalls > 0 || (flags & kAgentsWindow) == 0) {
        return nullptr;
    }
    toolkit::BrowserEvents& events = *m_events;
    if (!events.BeforeNavigate2(url, true)) {
        return nullptr;
    }
    toolkit::NewWindowRequest request;
    request.url = url;
    auto* answer = dynamic_cast<Win32Browser*>(events.NewWindow3(request));
    if (!answer || !answer->m_browser) {
        return nullptr;
    }
    // The control loads the request into the browser it is given; as the documentation asks,
    // that browser answers for itself as a browser of the same session.
    answer->m_browser->put_RegisterAsBrowser(VARIANT_TRUE);
    ComPtr<IDispatch> handed = answer->dispatch();
    if (!handed) {
        return nullptr;
    }
    cancel = false;
    IDispatch* reference = handed.get();
    reference->AddRef();
    return reference;
}

void Win32Browser::navigateError(IDispatch* from, const std::string& url, long statusCode) {
    // A frame that fails leaves the page as it is.
    if (!isPage(from)) {
        return;
    }
    m_failedUrl = url;
    const toolkit::LoadFailure failure = loadFailureOf(url, statusCode);
    post([failure](toolkit::BrowserEvents& events) { events.NavigateError(failure); });
}

void Win32Browser::navigateComplete2(IDispatch* from, const std::string& url) {
    if (isPage(from)) {
        // The page's document is made now, whichever page it is.
        m_hasDocument = true;
        applyZoom();
    }
    // The control's own pages (its page for a failed load, about:blank) and the client's are
    // no page from the address the client asked for.
    if (!isPage(from) || url == m_failedUrl || url.starts_with("res:") ||
        url.starts_with("about:") || isOwnPage(url)) {
        return;
    }
    post([url](toolkit::BrowserEvents& events) { events.NavigateComplete2(url); });
}

void Win32Browser::documentComplete(IDispatch* from) {
    if (isPage(from)) {
        m_hasDocument = true;
        applyZoom();
    }
}

void Win32Browser::titleChange(const std::string& title) {
    post([title](toolkit::BrowserEvents& events) { events.TitleChange(title); });
}

bool Win32Browser::cancelWindowClosing() {
    // The browser stays; whether its window closes is the client's to say.
    post([](toolkit::BrowserEvents& events) { events.WindowClosing(); });
    return true;
}

void Win32Browser::windowSetWidth(long width) {
    const int pixels = static_cast<int>(width);
    post([pixels](toolkit::BrowserEvents& events) { events.WindowSetWidth(pixels); });
}

void Win32Browser::windowSetHeight(long height) {
    const int pixels = static_cast<int>(height);
    post([pixels](toolkit::BrowserEvents& events) { events.WindowSetHeight(pixels); });
}

void Win32Browser::post(std::function<void(toolkit::BrowserEvents&)> event) {
    if (!m_events) {
        return;
    }
    m_posted.push_back(std::move(event));
    PostMessageW(m_host.get(), kPostedEventMessage, 0, 0);
}

void Win32Browser::deliverPosted() {
    if (m_posted.empty()) {
        return;
    }
    const auto event = std::move(m_posted.front());
    m_posted.pop_front();
    // The handler may destroy this browser: nothing of it is touched after the call.
    if (m_events) {
        event(*m_events);
    }
}

} // namespace platform::win32
