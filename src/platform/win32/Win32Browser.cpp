#include "Win32Browser.h"

#include "WideText.h"
#include "Win32Platform.h"
#include "WindowClass.h"
#include "toolkit/Error.h"

#include <oleauto.h>

namespace platform::win32 {

namespace {

constexpr wchar_t kHostClass[] = L"OrvanekfBrowserHost";

void registerHostClass() {
    static const ATOM atom = registerWindowClass(kHostClass, DefWindowProcW, COLOR_WINDOW);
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
    if (m_browser) {
        // The client reports no failure to the agent, and neither may the control: no script
        // error boxes, no dialogs of its own.
        m_browser->put_Silent(VARIANT_TRUE);
    }
}

Win32Browser::~Win32Browser() {
    m_platform.browserDestroyed(*this);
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
    m_browser->Navigate(address.get(), &empty, &empty, &empty, &empty);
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
    const std::wstring file =
        folder + L"Orvanekf-page-" + std::to_wstring(GetCurrentProcessId()) + L".html";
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
    if (!m_browser) {
        return;
    }
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_I4;
    in.lVal = percent;
    // Its result is not examined: a control that cannot zoom shows the pages at their size.
    m_browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr);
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
    auto active = m_object.query<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    return active && active->TranslateAccelerator(&msg) == S_OK;
}

} // namespace platform::win32
