#include "FailedPage.h"

#include "FailedPageText.h"
#include "toolkit/Platform.h"
#include "toolkit/WebBrowser.h"

namespace common {

namespace {

constexpr int kRetrySeconds = static_cast<int>(kRetryMs / 1000);
// The help desk's own pages answer some requests with an error status and a page meant for the
// agent (the login form after an expired or wrong entry comes with 400, 403 or 429); only the
// server's own failures (500 and above, a gateway whose help desk is down included) stand for a
// page that did not come.
constexpr int kFirstServerFailure = 500;

} // namespace

FailedPage::FailedPage(toolkit::Form& window, toolkit::WebBrowser& browser)
    : m_browser(browser), m_retry(window, kRetryMs, false, [this] { retry(); }) {}

void FailedPage::NavigateError(const toolkit::LoadFailure& failure) {
    if (failure.error == toolkit::LoadError::ErrorAnswer && failure.status < kFirstServerFailure) {
        // The help desk's own answer, shown as it came: the page is there.
        NavigateComplete2(failure.url);
        return;
    }
    // Only a page from the web is the client's to stand in for. Another scheme is no page of
    // the help desk's (a link the engine has no handler for would fail the same way at every
    // try), and the client's own page, where a platform shows it from a file, must not be
    // answered with itself again and again.
    if (!failure.url.starts_with("http://") && !failure.url.starts_with("https://")) {
        return;
    }
    if (failure.url != m_failedUrl) {
        toolkit::platform().logEvent(failedPageLogLine(failure, kRetrySeconds));
    }
    m_failedUrl = failure.url;
    m_browser.showHtml(failedPageHtml(failure, kRetrySeconds));
    // One attempt at a time: the next is counted from this failure, so an attempt that takes
    // long to fail is never cut short by the next.
    m_retry.setEnabled(true);
}

void FailedPage::NavigateComplete2(const std::string&) {
    m_failedUrl.clear();
    m_retry.setEnabled(false);
}

bool FailedPage::reload() {
    if (m_failedUrl.empty()) {
        return false;
    }
    retry();
    return true;
}

void FailedPage::retry() {
    m_retry.setEnabled(false);
    m_browser.Navigate(m_failedUrl);
}

} // namespace common
