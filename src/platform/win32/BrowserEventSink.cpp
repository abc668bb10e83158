/*
 * Receives the WebBrowser control's events through IDispatch::Invoke, unpacks their variants and
 * calls the matching BrowserEventTarget method. Small helpers find an argument by its declared
 * place and turn it into text, a number or a browser object, falling back to an empty value when
 * it is absent or of another type. Answers are written into the control's own variants before
 * Invoke returns. Lifetime is by reference count, starting at one for the creator, and after
 * detach events are accepted but ignored.
 */
#include "BrowserEventSink.h"

#include "WideText.h"

#include <exdisp.h>
#include <exdispid.h>
#include <oleauto.h>

namespace platform::win32 {

namespace {

// An event's argument by its place in the event's own declaration (IDispatch gives them
// last first), through the reference the control passes for most of them.
VARIANT* argument(DISPPARAMS* parameters, UINT count, UINT place) {
    // A count other than the expected one gives null, which the helpers below accept, so an event
    // of unexpected shape yields empty values.
    if (!parameters || parameters->cArgs != count || !parameters->rgvarg) {
        return nullptr;
    }
    // With 7 arguments, place 0 is rgvarg[6] and place 6 is rgvarg[0].
    VARIANT* value = &parameters->rgvarg[count - 1 - place];
    // Follows only references to whole variants; a typed reference such as VT_BYREF | VT_BOOL is
    // returned as it is.
    while (V_VT(value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(value)) {
        value = V_VARIANTREF(value);
    }
    return value;
}

std::string textOf(const VARIANT* value) {
    if (value && V_VT(value) == VT_BSTR && V_BSTR(value)) {
        // Takes the length from the BSTR itself, so text with a null character inside is not cut
        // short.
        return fromWide(std::wstring_view(V_BSTR(value), SysStringLen(V_BSTR(value))));
    }
    return {};
}

// Lets OLE convert from whichever type the control used; what cannot become a 32-bit integer
// counts as 0. The result owns no memory, so it needs no VariantClear.
long numberOf(const VARIANT* value) {
    VARIANT converted;
    VariantInit(&converted);
    if (!value || FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(value), 0, VT_I4))) {
        return 0;
    }
    return V_I4(&converted);
}

// The pointer is borrowed from the event's arguments: no reference is added, so a target that
// keeps it past the call must add its own.
IDispatch* dispatchOf(const VARIANT* value) {
    return value && V_VT(value) == VT_DISPATCH ? V_DISPATCH(value) : nullptr;
}

// Sets the VARIANT_BOOL that a by-reference Cancel argument points to.
void setCancel(VARIANT* value, bool cancel) {
    if (value && V_VT(value) == (VT_BYREF | VT_BOOL) && V_BOOLREF(value)) {
        *V_BOOLREF(value) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
    }
}

} // namespace

HRESULT STDMETHODCALLTYPE BrowserEventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return E_POINTER;
    }
    // The events interface is a dispatch interface, called through Invoke alone, so the same
    // IDispatch pointer serves all three ids.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE BrowserEventSink::AddRef() {
    // A plain counter, not an interlocked one, which relies on the sink staying on one thread.
    return ++m_references;
}

ULONG STDMETHODCALLTYPE BrowserEventSink::Release() {
    // Copied first because the member is gone once the object deletes itself.
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetTypeInfoCount(UINT* count) {
    if (!count) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) {
        *info = nullptr;
    }
    return E_NOTIMPL;
}

// Names are not resolved; a caller has to know the event's DISPID, as the control does.
HRESULT STDMETHODCALLTYPE BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE BrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD,
                                                   DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                                   UINT*) {
    // The target may go while it handles an event; the sink stays until the call returns.
    const ComPtr<BrowserEventSink> hold = [this] {
        // adopt takes over the reference added here, and hold gives it back on leaving Invoke.
        // Without it, a target that drops the last reference during an event would destroy the
        // sink mid-call.
        AddRef();
        return ComPtr<BrowserEventSink>::adopt(this);
    }();
    if (!m_target) {
        return S_OK;
    }
    // No case reads m_target again after its call, since the handler may have detached the sink by
    // then.
    switch (id) {
    case DISPID_BEFORENAVIGATE2: {
        // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
        VARIANT* cancel = parameters && parameters->cArgs == 7 ? &parameters->rgvarg[0] : nullptr;
        if (m_target->cancelBeforeNavigate2(dispatchOf(argument(parameters, 7, 0)),
                                            textOf(argument(parameters, 7, 1)))) {
            // Written only to cancel; otherwise the value the control passed in stands.
            setCancel(cancel, true);
        }
        break;
    }
    case DISPID_NEWWINDOW3: {
        // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
        if (!parameters || parameters->cArgs != 5) {
            break;
        }
        // ppDisp is declared first and so comes last in the array. It is taken directly, as the
        // variant is needed for writing.
        VARIANT* answer = &parameters->rgvarg[4];
        bool cancel = false;
        IDispatch* browser = m_target->answerNewWindow3(
            textOf(argument(parameters, 5, 4)), numberOf(argument(parameters, 5, 2)), cancel);
        // The target's reference passes to the control with the pointer, so it is not released
        // here.
        if (browser && V_VT(answer) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(answer)) {
            *V_DISPATCHREF(answer) = browser;
        } else if (browser) {
            // With no place to put the browser, its reference is given back and the new window
            // cancelled, so the control does not open one of its own instead.
            browser->Release();
            cancel = true;
        }
        setCancel(&parameters->rgvarg[3], cancel);
        break;
    }
    case DISPID_NAVIGATEERROR:
        // pDisp, URL, Frame, StatusCode, Cancel: the control goes on to its own page.
        m_target->navigateError(dispatchOf(argument(parameters, 5, 0)),
                                textOf(argument(parameters, 5, 1)),
                                numberOf(argument(parameters, 5, 3)));
        break;
    case DISPID_NAVIGATECOMPLETE2:
        // pDisp, URL
        m_target->navigateComplete2(dispatchOf(argument(parameters, 2, 0)),
                                    textOf(argument(parameters, 2, 1)));
        break;
    case DISPID_DOCUMENTCOMPLETE:
        // pDisp, URL
        m_target->documentComplete(dispatchOf(argument(parameters, 2, 0)));
        break;
    case DISPID_WINDOWSETWIDTH:
        // The count is checked first because a missing argument would read as 0 and ask for a
        // browser of no width.
        if (parameters && parameters->cArgs == 1) {
            m_target->windowSetWidth(numberOf(argument(parameters, 1, 0)));
        }
        break;
    case DISPID_WINDOWSETHEIGHT:
        if (parameters && parameters->cArgs == 1) {
            m_target->windowSetHeight(numberOf(argument(parameters, 1, 0)));
        }
        break;
    case DISPID_TITLECHANGE:
        m_target->titleChange(textOf(argument(parameters, 1, 0)));
        break;
    case DISPID_WINDOWCLOSING:
        // IsChildWindow, Cancel
        if (parameters && parameters->cArgs == 2 && m_target->cancelWindowClosing()) {
            setCancel(&parameters->rgvarg[0], true);
        }
        break;
    default:
        break;
    }
    // Events that are not handled count as success too.
    return S_OK;
}

} // namespace platform::win32
