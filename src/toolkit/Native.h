#pragma once

// What a platform builds for the toolkit's forms and controls. The portable classes in this
// folder (Form, Timer, Menu, WebBrowser, Inet, ...) own these objects and give them the names and
// behaviour the client is written against; a platform only supplies the native pieces.
//
// Contract for every native object:
// - Created, called and destroyed on the user-interface thread only.
// - The portable owner destroys it before the native window it was made for.
// - Work that completes later (a page load, a transfer) completes inside the object, driven by
//   the platform's message loop; nothing calls back into the client for it.
// - Geometry is in pixels; the portable owner converts from twips.

#include "BrowserEvents.h"
#include "TransferBounds.h"
#include "Types.h"

#include <memory>
#include <string>
#include <vector>

namespace toolkit {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class IconId { Normal, Alternate };

struct WindowSpec {
    std::string caption;
    int clientWidth = 0; // pixels
    int clientHeight = 0;
    IconId icon = IconId::Normal;
};

// A top-level window. Every message the platform has for it (close box, minimise, timer tick,
// menu command, tray callback, session end) goes through the window's procedure slot, which
// starts out holding the toolkit's own procedure; see WindowSink. When the window becomes the
// active one, however that came about (the client, the user, the window manager), WM_ACTIVATE
// with WA_ACTIVE or WA_CLICKACTIVE goes through the slot.
//
// The portable owner may destroy a native window from inside a message that the window is
// dispatching (a close request that unloads the form); the platform must not touch the object
// after the slot call that destroyed it returns.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual HWND handle() const = 0;
    virtual void show() = 0; // in its current window state, with a taskbar entry
    virtual void hide() = 0; // off the screen and the taskbar
    virtual bool visible() const = 0;
    virtual void setCaption(const std::string& utf8) = 0;
    virtual std::string caption() const = 0;
    // The outer window's top-left corner on the screen.
    virtual void move(int x, int y) = 0;
    virtual PixelRect frame() const = 0;
    // Gives the window a client area of this size, its top-left corner staying where it is and
    // its frame growing or shrinking with it; the agent cannot size the window himself. Sends
    // WM_SIZE (SIZE_RESTORED, the new size) through the slot. The controls keep their places.
    virtual void setClientSize(int width, int height) = 0;
    // 0 normal, 1 minimised, 2 maximised. Changing it sends WM_SIZE through the slot.
    virtual int windowState() const = 0;
    virtual void setWindowState(int state) = 0;
    // Raises the window above others and gives it the focus where the platform allows.
    virtual void bringToFront() = 0;
    // A timer of this window: WM_TIMER with wParam = id through the slot every intervalMs,
    // until killed. Setting an id again restarts it.
    virtual void setTimer(UINT id, UINT intervalMs) = 0;
    virtual void killTimer(UINT id) = 0;
    // What the platform does with a message that neither the client nor the toolkit handles.
    virtual LRESULT defaultProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

// Implemented by the toolkit's Form: the toolkit's own window procedure hands it every message
// that reaches the end of the procedure chain.
class WindowSink {
public:
    virtual ~WindowSink() = default;
    virtual LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

struct MenuItemSpec {
    UINT id = 0;         // arrives as the low word of WM_COMMAND's wParam
    std::string caption; // "&" marks the access key; "-" is a separator line
    bool enabled = true;
};

// A popup menu. popupAtPointer() first sends WM_INITMENUPOPUP (wParam = handle()) through the
// owner's slot, then shows the menu at the pointer with the popup call's defaults (left edge at
// the pointer, left button chooses, no default item) and returns when the menu has closed. While
// it is open the message loop runs, so timers keep ticking. A chosen item arrives as WM_COMMAND
// through the owner's slot, before the call returns or right after it.
class NativeMenu {
public:
    virtual ~NativeMenu() = default;
    virtual WPARAM handle() const = 0;
    virtual void setEnabled(UINT id, bool enabled) = 0;
    virtual void popupAtPointer() = 0;
};

class NativeBrowser {
public:
    virtual ~NativeBrowser() = default;
    // Starts loading the page and returns at once.
    virtual void navigate(const std::string& url) = 0;
    // Starts showing a page of the client's own (UTF-8 HTML, with no references to other
    // resources) and returns at once; its title becomes the location name as for any page.
    virtual void showHtml(const std::string& html) = 0;
    // The title of the page shown now, "" before a page has one.
    virtual std::string locationName() const = 0;
    // Where the browser's events go from now on (see BrowserEvents.h); null for none.
    virtual void setEvents(BrowserEvents* events) = 0;
    // The pages' zoom in percent, kZoomMin..kZoomMax (Zoom.h), for every page from now on; 100
    // when the browser is made.
    virtual void setZoom(int percent) = 0;
    virtual int zoom() const = 0;
    // Puts the browser at these bounds in its window's client area, its page laid out anew for
    // the new size.
    virtual void setBounds(const PixelRect& bounds) = 0;
};

// An HTTP client for one transfer at a time, within the bounds of TransferBounds.h.
// - A transfer ends on its own: it succeeds, fails, or runs into a bound, which is a failure.
//   A transfer that failed (refused, reset, timed out, broken chunking, too many redirects, a
//   redirect from HTTPS to HTTP, a malformed answer) has an empty body. The HTTP status does not
//   change the body: an error page is a body like any other.
// - Once a transfer has ended, outcome() says how: the status of the answer and its address
//   after any redirects, or that it failed. While a transfer runs, and before the first, it
//   reports a failure.
// - At most bodyLimit bytes of a body are kept: once that many have arrived the control stops
//   reading, closes the connection and the transfer ends with those bytes, however much more the
//   server would send.
// - Redirects are followed to the same scheme or from HTTP to HTTPS, kTransferMaxRedirects at
//   most.
// - Starting a transfer while one runs abandons the running one first, connection included.
struct TransferOutcome {
    // The HTTP status of the answer the body came from, after any redirects; kTransferFailed
    // when the transfer got no answer it could use (refused, reset, a bound, a refused
    // redirect, a malformed answer, given up).
    int status = kTransferFailed;
    // The address that answered, after any redirects; "" for a failed transfer.
    std::string url;

    static constexpr int kTransferFailed = 0;
    bool failed() const { return status == kTransferFailed; }
    friend bool operator==(const TransferOutcome&, const TransferOutcome&) = default;
};

class NativeTransfer {
public:
    virtual ~NativeTransfer() = default;
    // Starts a GET of the address and returns at once. Throws toolkit::Error when it cannot start.
    virtual void execute(const std::string& url, std::size_t bodyLimit) = 0;
    virtual bool stillExecuting() const = 0;
    // The next part of the received body, at most maxBytes bytes, as the bytes arrived; "" when
    // no more is there. Throws toolkit::Error where the platform reports an error for the read
    // itself.
    virtual std::string getChunk(std::size_t maxBytes) = 0;
    // How the last transfer ended (see above).
    virtual TransferOutcome outcome() const = 0;
};

class NativeTextBox {
public:
    virtual ~NativeTextBox() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& utf8) = 0;
};

class NativePictureBox {
public:
    virtual ~NativePictureBox() = default;
    // Throws toolkit::Error when the file is missing, unreadable or not a picture; the box keeps
    // what it had then.
    virtual void loadPicture(const std::string& path) = 0;
    virtual bool hasPicture() const = 0;
};

} // namespace toolkit
