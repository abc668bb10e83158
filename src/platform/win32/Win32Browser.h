#pragma once

#include "BrowserSite.h"
#include "Handles.h"
#include "WinApi.h"

#include <exdisp.h>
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
class Win32Browser final : public toolkit::NativeBrowser {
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
    // is kept here too, for a control that is not there or does not take it.
    void setZoom(int percent) override;
    int zoom() const override { return m_zoom; }

    // The form's window the browser sits in.
    HWND owner() const { return m_owner; }

    // Makes the control the active one of its form (UI activation), which puts the keyboard
    // focus into the page; false when there is no control or it refuses.
    bool takeFocus();

    // Gives the control a keystroke meant for a window inside it first (Tab between the
    // fields of a page, say); true when the control used it up.
    bool translateAccelerator(MSG& msg);

private:
    void embed(HWND owner);
    void removePage();

    Win32Platform& m_platform;
    HWND m_owner;
    UniqueWindow m_host;
    ComPtr<BrowserSite> m_site;
    ComPtr<IOleObject> m_object;
    ComPtr<IWebBrowser2> m_browser;
    std::wstring m_pageFile; // the client's own page, "" while there is none
    toolkit::BrowserEvents* m_events = nullptr;
    int m_zoom = 100;
};

} // namespace platform::win32
