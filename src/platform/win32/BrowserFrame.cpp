/*
 * Answers an embedded control's calls on its container's frame: it hands out the frame window and
 * counted interface pointers, and otherwise returns fixed codes without using its arguments. The
 * count starts at one for the creator, a successful QueryInterface adds one, and the Release that
 * reaches zero deletes the object.
 */
#include "BrowserFrame.h"

namespace platform::win32 {

HRESULT STDMETHODCALLTYPE BrowserFrame::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    // These interfaces form a single inheritance chain, so one pointer serves them all.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleWindow) ||
        IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame)) {
        *object = static_cast<IOleInPlaceFrame*>(this);
        // The caller owns this reference and must release it.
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
    // Kept in a local because the member is gone after the delete.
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

// S_FALSE says that the keystroke was not translated here.
HRESULT STDMETHODCALLTYPE BrowserFrame::TranslateAccelerator(LPMSG, WORD) {
    return S_FALSE;
}

} // namespace platform::win32
