#pragma once

// The client's end of the WebBrowser control's DWebBrowserEvents2: a dispatch object that the
// browser connects to the control's connection point, which takes each event's arguments out
// of the control's variants and hands them to its target (the Win32Browser) as plain values.
// The target's answers go back into the event's out arguments (Cancel, ppDisp) before Invoke
// returns, as the control reads them then.
//
// A counted reference: the control holds the sink while it is connected, so the browser detaches
// it when it goes (a late event then reaches no one). User-interface thread only: the control
// fires its events on the thread that made it.

#include "Handles.h"
#include "WinApi.h"

#include <oaidl.h>
#include <string>

namespace platform::win32 {

class BrowserEventTarget {
public:
    // from: the browser object the event is about: the control itself for the page, another
    // one for a frame of it. Raised for every navigation, the client's own included.
    virtual bool cancelBeforeNavigate2(IDispatch* from, const std::string& url) = 0;
    // flags: the control's NWMF_* flags; returns the browser object to answer with (one
    // reference, handed over) or null, and whether to cancel.
    virtual IDispatch* answerNewWindow3(const std::string& url, long flags, bool& cancel) = 0;
    virtual void navigateError(IDispatch* from, const std::string& url, long statusCode) = 0;
    // The control has the document of url and shows it (or the control's own page for a load
    // that failed).
    virtual void navigateComplete2(IDispatch* from, const std::string& url) = 0;
    // The document of url is there in full (the page's, or a frame's).
    virtual void documentComplete(IDispatch* from) = 0;
    virtual void titleChange(const std::string& title) = 0;
    // True keeps the window from closing.
    virtual bool cancelWindowClosing() = 0;
    // The page asks for the browser's size in pixels (window.open's, for a new window).
    virtual void windowSetWidth(long width) = 0;
    virtual void windowSetHeight(long height) = 0;

protected:
    ~BrowserEventTarget() = default;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class BrowserEventSink final : public IDispatch {
public:
    explicit BrowserEventSink(BrowserEventTarget& target) : m_target(&target) {}

    void detach() { m_target = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) override;

private:
    ~BrowserEventSink() = default;

    ULONG m_references = 1;
    BrowserEventTarget* m_target;
};

#pragma GCC diagnostic pop

} // namespace platform::win32
