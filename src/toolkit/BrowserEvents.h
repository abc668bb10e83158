#pragma once

// What a browser tells and asks the client while the agent works in its page: a link the agent
// clicked, a window a page opens, a page that could not load, a title that changed, a page that
// closes its window, a permission a page asks for, the size a page asks for its window. The
// names of the first five and of the size's two are the browser control's own events.
//
// Contract:
// - Called on the user-interface thread from the platform's message loop, never from inside a
//   call the client made into the browser (navigate, showHtml, ...), so a handler may call the
//   browser, create windows or destroy the browser's own form (the platform touches nothing of
//   the browser after a handler that destroyed it returns).
// - The events object belongs to the client and outlives every native browser it is given to.
// - A browser without an events object behaves as if every handler gave its default answer:
//   links load in place, no new window opens, a failed load shows the engine's own page, every
//   permission is refused.
// - Only what the agent started is asked about: a link clicked, a window opened from a click,
//   a context menu's "open in new window". Redirects, scripted navigations, form posts and frames
//   load as they always have, without a BeforeNavigate2.

#include <string>

namespace toolkit {

class NativeBrowser;

// Why a page could not load, as the agent is told it.
enum class LoadError {
    CannotConnect,        // refused, reset, no route
    NameNotResolved,      // the host's name is unknown
    TimedOut,             // no answer in time
    CertificateUntrusted, // the server's certificate is not trusted; there is no way past it
    ErrorAnswer,          // the server answered with an error instead of the page
    Other,
};

struct LoadFailure {
    std::string url; // the address that failed
    LoadError error = LoadError::Other;
    int status = 0; // the HTTP status (400 and above) for ErrorAnswer, else 0
};

struct NewWindowRequest {
    std::string url;
    // window.open's width and height in pixels where the page gave them and the platform has
    // them with the request, else 0 (see WindowSetWidth).
    int width = 0;
    int height = 0;
};

// What the keys a browser user expects ask for: F5 and Ctrl+R reload, Ctrl+F finds in the page,
// Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom, Ctrl+P prints, Alt+Left and Alt+Right go
// back and forward. The platform knows the keys; the client says which a window has.
enum class BrowserKey { Reload, Find, ZoomIn, ZoomOut, ZoomNormal, Print, Back, Forward };

enum class Permission {
    Notifications,
    // Sound that starts without a click (<audio autoplay>, a chime from a script). A platform
    // asks it for each page it loads, frames included, with the page's own origin.
    Autoplay,
    Geolocation,
    Camera,
    Microphone,
    Screen,
    Other,
};

class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;

    // The agent clicked a link to url (in place, or with a target when newWindow is true), or a
    // page opened a window from a click. True lets the browser go on: it loads the address in
    // place, or asks NewWindow3 for a window. False means the client took care of it (opened
    // it elsewhere, or refused it): the browser does nothing and stays on its page.
    virtual bool BeforeNavigate2(const std::string& url, bool newWindow) = 0;

    // A new window that BeforeNavigate2 let through. The client returns the browser that shows
    // it: one created for this request and not navigated yet, into which the platform loads the
    // request in the same session (and, where the platform has one, the same web process). A
    // null answer drops the request.
    virtual NativeBrowser* NewWindow3(const NewWindowRequest& request) = 0;

    // The page at failure.url could not be shown. The browser shows whatever it shows for a
    // failed load until the client gives it something else (showHtml, navigate).
    virtual void NavigateError(const LoadFailure& failure) = 0;

    // The shown page's title changed (locationName() gives it too).
    virtual void TitleChange(const std::string& title) = 0;

    // The page asked to close its window (window.close()). The browser stays as it is; closing
    // the window is the client's.
    virtual void WindowClosing() = 0;

    // A page of origin (scheme://host[:port]) asks for a permission; true grants it.
    virtual bool permissionRequested(const std::string& origin, Permission permission) = 0;

    // The agent clicked a desktop notification that the page sent (the Notification API).
    virtual void NotificationClicked() = 0;

    // The page from url is shown now: a navigation to an address ended in a page that is not an
    // error (its main frame committed). Not raised for a page of the client's own (showHtml),
    // nor for one whose load raised NavigateError instead.
    virtual void NavigateComplete2(const std::string& url) = 0;

    // The agent pressed a browser key. True lets the browser do what the key asks (a browser
    // without an events object does it for every key); false means the client did it itself or
    // keeps the window from it.
    virtual bool browserKeyPressed(BrowserKey key) = 0;
    // The agent zoomed the page to percent (kZoomMin..kZoomMax, Zoom.h). Not raised for a zoom
    // the client set.
    virtual void zoomChanged(int percent) = 0;

    // The page asks for its browser to be width (or height) pixels wide (or high): the size that
    // window.open named for the window a browser was given in NewWindow3, told on that browser
    // after the request, where the platform's request carries no size (NewWindowRequest's width
    // and height are 0 there). The browser keeps its size; sizing the window is the client's.
    virtual void WindowSetWidth(int width) = 0;
    virtual void WindowSetHeight(int height) = 0;
};

} // namespace toolkit
