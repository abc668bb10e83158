#include "BrowserSite.h"

namespace platform::win32 {

HRESULT STDMETHODCALLTYPE BrowserFrame::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
        IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE BrowserFrame::AddRef() {
    return ++m_references;
}

ULONG STDMETHODCALLTYPE BrowserFrame::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::GetWindow(HWND* window) {
    if (!window) {
        return E_POINTER;
    }
    *window = m_window;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::GetBorder(LPRECT) {
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::RequestBorderSpace(LPCBORDERWIDTHS) {
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::SetBorderSpace(LPCBORDERWIDTHS) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::SetMenu(HMENU, HOLEMENU, HWND) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::RemoveMenus(HMENU) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::SetStatusText(LPCOLESTR) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::EnableModeless(BOOL) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserFrame::TranslateAccelerator(LPMSG, WORD) {
    return S_FALSE;
}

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

} // namespace platform::win32
