#pragma once

// A page window: a window of the client's own for a page of the help desk that a page opened
// (target=_blank, window.open, "open in new window"), in the same session as the console. Its
// browser fills it; its caption follows the page's title; its client area is the size
// window.open named (with the request, or told afterwards where the platform's request has no
// size), within kPageWindowMinSize..kPageWindowMaxSize, else 800 x 600; the window manager
// places it; it is not always-on-top. window.close() and its close box close it alone, and nothing
// else of the client (console, login window, tray, login watch) hears of it. Its page may open
// further page windows by the same rules as the console's, and has the console's keys and its
// answer to a page that cannot load; its zoom is its own and goes with it.

#include "PageEvents.h"
#include "common/BrowserKeys.h"
#include "common/FailedPage.h"
#include "toolkit/Form.h"
#include "toolkit/WebBrowser.h"

#include <cstdint>

namespace console {

// The size of a page window whose opener named none, in pixels.
inline constexpr int kPageWindowWidth = 800;
inline constexpr int kPageWindowHeight = 600;
// What window.open may ask for, in pixels: small enough to be seen whole, no larger than
// the largest screens.
inline constexpr int kPageWindowMinSize = 100;
inline constexpr int kPageWindowMaxSize = 4096;

class PageWindow : public toolkit::Form {
public:
    // Pixels; 0 for the default size.
    PageWindow(int width, int height, PageWindows& pages, const PagePermissions& permissions);

    toolkit::WebBrowser WebBrowser1;

    // Whether the window was closed (its page's window.close(), its close box, the client).
    bool closed() const { return m_closed; }

private:
    void onUnload(std::int16_t& cancel) override;
    // The client area (and the browser with it) the page asks for, in pixels; 0 for a side
    // that stays as it is.
    void sizeTo(int width, int height);

    common::FailedPage m_failedPage{*this, WebBrowser1};
    common::BrowserKeys m_keys{m_failedPage, common::KeySet::All};
    PageEvents m_events;
    bool m_closed = false;
    // The client area's size in pixels.
    int m_width;
    int m_height;
};

} // namespace console
