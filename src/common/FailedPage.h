#pragma once

// A window's answer to a page that could not load: its browser shows a page of the client's own
// that names the host and the reason (FailedPageText.h), and the window asks for the same
// address again kRetryMs after each failure, and at once when the agent reloads, until the page
// loads. So a login window started while the help desk was down shows the login page, or the
// agent's page of a session that is still valid, as soon as the help desk is back; the duty
// state and the tray are none of its business.
//
// One line goes to the support log per page that could not load, not per attempt. The retry is
// one timer of the window's own, running only while a failed page waits: nothing wakes while
// every page is loaded.
//
// Contract: UI thread. The owner gives it the browser's NavigateError and NavigateComplete2
// (PageEvents does), and asks it first when the agent reloads.

#include "toolkit/BrowserEvents.h"
#include "toolkit/Timer.h"

#include <string>

namespace toolkit {
class Form;
class WebBrowser;
} // namespace toolkit

namespace common {

inline constexpr toolkit::UINT kRetryMs = 10000;

class FailedPage {
public:
    FailedPage(toolkit::Form& window, toolkit::WebBrowser& browser);

    // The browser could not show failure.url.
    void NavigateError(const toolkit::LoadFailure& failure);
    // The browser shows a page from an address again.
    void NavigateComplete2(const std::string& url);
    // The agent asked for the page again (F5). True when a failed page was asked for again
    // now; false when no page failed, so the browser reloads what it shows.
    bool reload();

    // The address that waits to be asked for again, "" while none does.
    const std::string& failedUrl() const { return m_failedUrl; }

private:
    void retry();

    toolkit::WebBrowser& m_browser;
    toolkit::Timer m_retry;
    std::string m_failedUrl;
};

} // namespace common
