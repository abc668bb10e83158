#include "BrowserSite.h"

#include <cstddef>

namespace platform::win32 {

namespace {

// The flags the site gives in GetHostInfo: no 3D border, themed, aware of the screen's dots
// per inch (the manifest makes the program DPI-aware, so the page must scale itself).
constexpr DWORD kHostInfoFlags =
    DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_DPI_AWARE;

// The command group of the questions the page's engine asks its host
// ({f38bc242-b950-11d1-8918-00c04fc2c836}); MinGW's headers declare it, but its library does
// not define it.
constexpr GUID kDocHostCommandGroup = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

} // namespace

BrowserSite::BrowserSite(HWND host, HWND frameWindow)
    : m_host(host), m_frameWindow(frameWindow),
      m_frame(ComPtr<BrowserFrame>::adopt(new BrowserFrame(frameWindow))) {}

HRESULT STDMETHODCALLTYPE BrowserSite::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
        *object = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
        *object = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(iid, IID_IDocHostUIHandler)) {
        *object = static_cast<IDocHostUIHandler*>(this);
    } else if (IsEqualIID(iid, IID_IOleCommandTarget)) {
        *object = static_cast<IOleCommandTarget*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE BrowserSite::AddRef() {
    return ++m_references;
}

ULONG STDMETHODCALLTYPE BrowserSite::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE BrowserSite::SaveObject() {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) {
        *moniker = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetContainer(IOleContainer** container) {
    if (container) {
        *container = nullptr;
    }
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE BrowserSite::ShowObject() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnShowWindow(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::RequestNewObjectLayout() {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetWindow(HWND* window) {
    if (!window) {
        return E_POINTER;
    }
    *window = m_host;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::CanInPlaceActivate() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnInPlaceActivate() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnUIActivate() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetWindowContext(IOleInPlaceFrame** frame,
                                                        IOleInPlaceUIWindow** doc, LPRECT position,
                                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (!frame || !doc || !position || !clip || !info) {
        return E_POINTER;
    }
    m_frame->AddRef();
    *frame = m_frame.get();
    // The form has no document window of its own between the frame and the control.
    *doc = nullptr;
    GetClientRect(m_host, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    info->hwndFrame = m_frameWindow;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::Scroll(SIZE) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnUIDeactivate(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnInPlaceDeactivate() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::DiscardUndoState() {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::DeactivateAndUndo() {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnPosRectChange(LPCRECT) {
    // The control keeps the place it was given: the host window fixes it for good.
    return S_OK;
}

// The host's user-interface handler. Each answer but GetHostInfo's is the one that the
// interface documents for a host that does nothing of its own there: the control shows its
// own context menu and UI, keeps its keys, drop target, option keys and addresses, and the
// page gets no external object.

HRESULT STDMETHODCALLTYPE BrowserSite::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
    // S_FALSE: the host showed no menu, so the control shows its own.
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info) {
        return E_POINTER;
    }
    // The caller says how large its record is: nothing is written beyond that. The style
    // sheet and the namespace stay as the caller set them (none).
    if (info->cbSize < offsetof(DOCHOSTUIINFO, pchHostCss)) {
        return E_INVALIDARG;
    }
    info->dwFlags = kHostInfoFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                              IOleInPlaceFrame*, IOleInPlaceUIWindow*) {
    // S_FALSE: the host put up no menus or toolbars, so the control shows its own (none in a
    // bare control).
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE BrowserSite::HideUI() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::UpdateUI() {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::EnableModeless(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnDocWindowActivate(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::OnFrameWindowActivate(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
    // S_FALSE: the key is not the host's, so the control handles it as its own (Tab between
    // the fields, Enter, the clipboard keys).
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    if (key) {
        *key = nullptr;
    }
    // No key of the host's own: the control reads the user's usual settings.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetDropTarget(IDropTarget*, IDropTarget** replaced) {
    if (replaced) {
        *replaced = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::GetExternal(IDispatch** external) {
    if (external) {
        *external = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) {
    if (translated) {
        *translated = nullptr;
    }
    // S_FALSE: the address stays as it is.
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE BrowserSite::FilterDataObject(IDataObject*, IDataObject** filtered) {
    if (filtered) {
        *filtered = nullptr;
    }
    // S_FALSE: the clipboard's and the drag's data stay as they are.
    return S_FALSE;
}

// The host's command target: the one command of the engine's host group that the site takes
// is the script error's.

HRESULT STDMETHODCALLTYPE BrowserSite::QueryStatus(const GUID* group, ULONG count,
                                                   OLECMD commands[], OLECMDTEXT* text) {
    if (!group || !IsEqualGUID(*group, kDocHostCommandGroup)) {
        return OLECMDERR_E_UNKNOWNGROUP;
    }
    if (count > 0 && !commands) {
        return E_POINTER;
    }
    for (ULONG i = 0; i < count; ++i) {
        commands[i].cmdf =
            commands[i].cmdID == OLECMDID_SHOWSCRIPTERROR ? OLECMDF_SUPPORTED | OLECMDF_ENABLED : 0;
    }
    if (text) {
        text->cwActual = 0;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserSite::Exec(const GUID* group, DWORD command, DWORD, VARIANT*,
                                            VARIANT* out) {
    if (!group || !IsEqualGUID(*group, kDocHostCommandGroup)) {
        return OLECMDERR_E_UNKNOWNGROUP;
    }
    if (command != OLECMDID_SHOWSCRIPTERROR) {
        return OLECMDERR_E_NOTSUPPORTED;
    }
    // S_OK: the host has dealt with the error, so the engine shows no dialog; and the answer
    // is to go on running the page's scripts, as the page would in a browser with script
    // errors turned off.
    if (out) {
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = VARIANT_TRUE;
    }
    return S_OK;
}

} // namespace platform::win32
