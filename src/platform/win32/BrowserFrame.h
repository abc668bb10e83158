#pragma once

// The in-place frame of this program's OLE container: what an embedded WebBrowser control sees
// of the form it sits in. The form has no menus, toolbars or status bar to share, so the frame
// gives the control no room and takes none of its own; nothing it is asked fails loudly.
//
// A counted reference: the site holds one, and the control holds its own while it is in
// place, so the frame deletes itself when the last reference goes. User-interface thread only.

#include "WinApi.h"

#include <ole2.h>
#include <oleidl.h>

namespace platform::win32 {

// A COM object is deleted by its own Release, never through an interface pointer, so the
// interfaces have no virtual destructor and need none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class BrowserFrame final : public IOleInPlaceFrame {
public:
    explicit BrowserFrame(HWND frameWindow) : m_window(frameWindow) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enterMode) override;

    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object,
                                              LPCOLESTR name) override;

    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU shared, HOLEMENU oleMenu, HWND object) override;
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU shared) override;
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg, WORD id) override;

private:
    ~BrowserFrame() = default;

    ULONG m_references = 1;
    HWND m_window;
};

#pragma GCC diagnostic pop

} // namespace platform::win32
