#pragma once

#include "BrowserEventSink.h"
#include "BrowserSite.h"
#include "Handles.h"
#include "WinApi.h"

#include <deque>
#include <exdisp.h>
#include <functional>
#include <string>

namespace platform::win32 {

class Win32Platform;

// The system's WebBrowser control, in place in a host window at the bounds the form gives,
// held by this program's own container (BrowserSite). Where the control cannot be created, the
// browser stays empty: navigations go nowhere and the title stays "", as for a page that does
// not load.
//
// A page of the client's own is written to a file of this process in the user's temporary
// folder and shown from there: the control takes no HTML text through Navigate, and writing into
// its document would have to wait for the document to exist. The file goes with the browser.
//
// The control's events reach the client's events object (BrowserEvents.h) through a sink on
// its DWebBrowserEvents2 connection point. The two that need an answer while the control waits
// (BeforeNavigate2, NewWindow3) are asked at once, from inside the control's handling of the
// agent's click, which the platform's message loop dispatches; the others are posted to the
// browser's host window and delivered one per message, after the control's own call returns.
// NavigateComplete2 is raised for the page only (never a frame), and neither for the client's
// own page nor for the control's own page after a NavigateError. The control does not give a
// new window's size with NewWindow3: it tells the browser it loads the request into afterwards
// (WindowSetWidth, WindowSetHeight), and so does this browser.
// An agent's click is told from every other navigation by the input message being dispatched
// to a window of this browser when the control asks (Win32Platform::inputTarget); a
// navigation the client started, a page's script, a redirect and a frame are never asked.
class Win32Browser final : public toolkit::NativeBrowser, private BrowserEventTarget {
public:
    Win32Browser(Win32Platform& platform, HWND owner, const toolkit::PixelRect& bounds);
    ~Win32Browser() override;
    Win32Browser(const Win32Browser&) = delete;
    Win32Browser& operator=(const Win32Browser&) = delete;

    void navigate(const std::string& url) override;
    void showHtml(const std::string& html) override;
    std::string locationName() const override;
    void setEvents(toolkit::BrowserEvents* events) override { m_events = events; }
    // Through the control's optical zoom, which it keeps for the pages that follow; the value
    // is kept here too, for a control that is not there or does not take it. The control
    // refuses a zoom while it has no document (before its first page): the zoom waits for the
    // page's document then, and is given to the control when the document is there.
    void setZoom(int percent) override;
    int zoom() const override { return m_zoom; }
    // Moves the host window and the control in place inside it.
    void setBounds(const toolkit::PixelRect& bounds) override;

    // The form's window the browser sits in, and the browser's own window in it.
    HWND owner() const { return m_owner; }
    HWND host() const { return m_host.get(); }

    // Makes the control the active one of its form (UI activation), which puts the keyboard
    // focus into the page; false when there is no control or it refuses.
    bool takeFocus();

    // Gives the control a keystroke meant for a window inside it first (Tab between the
    // fields of a page, say); true when the control used it up. A reload key (F5, Ctrl+R) is
    // the events object's first (browserKeyPressed), and reaches the control only where the
    // client lets it.
    bool translateAccelerator(MSG& msg);

    // The control as a dispatch object (one reference), for answering another browser's
    // NewWindow3; null when there is no control.
    ComPtr<IDispatch> dispatch() const;

    // Delivers the oldest posted event to the events object.
    void deliverPosted();

private:
    void embed(HWND owner);
    void connectEvents();
    void removePage();
    bool isPage(IDispatch* from) const;
    bool isOwnPage(const std::string& url) const;
    bool agentInputHere() const;
    void post(std::function<void(toolkit::BrowserEvents&)> event);
    // Gives the control the zoom the client asked for, once it has a document to zoom.
    void applyZoom();

    bool cancelBeforeNavigate2(IDispatch* from, const std::string& url) override;
    IDispatch* answerNewWindow3(const std::string& url, long flags, bool& cancel) override;
    void navigateError(IDispatch* from, const std::string& url, long statusCode) override;
    void navigateComplete2(IDispatch* from, const std::string& url) override;
    void documentComplete(IDispatch* from) override;
    void titleChange(const std::string& title) override;
    bool cancelWindowClosing() override;
    void windowSetWidth(long width) override;
    void windowSetHeight(long height) override;

    Win32Platform& m_platform;
    HWND m_owner;
    UniqueWindow m_host;
    ComPtr<BrowserSite> m_site;
    ComPtr<IOleObject> m_object;
    ComPtr<IWebBrowser2> m_browser;
    ComPtr<BrowserEventSink> m_sink;
    ComPtr<IConnectionPoint> m_connection;
    DWORD m_cookie = 0;
    std::wstring m_pageFile; // the client's own page, "" while there is none
    // The address whose load the control reported failed: it shows its own page for it next,
    // under that address, which is no page of the address's. "" once another navigation starts.
    std::string m_failedUrl;
    toolkit::BrowserEvents* m_events = nullptr;
    int m_zoom = 100;
    // Whether the control has had a document of the page, and whether m_zoom still waits to be
    // given to it.
    bool m_hasDocument = false;
    bool m_zoomWaits = false;
    // Inside a call the client made into the control: what the control fires then is the
    // client's own doing and asks nothing.
    int m_clientCalls = 0;
    std::deque<std::function<void(toolkit::BrowserEvents&)>> m_posted;
};

} // namespace platform::win32
