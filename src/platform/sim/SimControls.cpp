/*
 * Plays a browser, a transfer and a picture box for a test. Navigations, pages, transfers and
 * pictures the client asks for are recorded with the platform, and a page or an answer is then
 * scheduled, so it arrives only once the clock is advanced that far. Browser and transfer each
 * keep at most one result on its way, its id in m_pending: a new load or transfer cancels it, the
 * action sets the id to 0 as it runs, and the destructor cancels what is left, because the action
 * holds a plain this. Pages reach the client as events; a transfer is polled.
 */
#include "SimControls.h"

#include "toolkit/Error.h"

#include <fstream>
#include <string_view>

namespace platform::sim {

namespace {

// The text between the first <title> and </title>, as a browser takes a page's title.
std::string titleOf(const std::string& html) {
    constexpr std::string_view kOpen = "<title>";
    const std::size_t open = html.find(kOpen);
    const std::size_t close = html.find("</title>");
    // A missing tag, or a closing one ahead of the opening one, gives no title; the test also
    // keeps the length below from going under zero.
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return {};
    }
    // For "<title>Hi</title>" open is 0 and close is 9, so 9 - 0 - 7 leaves the 2 characters of
    // "Hi".
    return html.substr(open + kOpen.size(), close - open - kOpen.size());
}

} // namespace

SimBrowser::SimBrowser(SimPlatform& platform, toolkit::HWND owner, const toolkit::PixelRect& bounds)
    : m_platform(platform), m_owner(owner), m_bounds(bounds) {
    m_platform.nativeCreated(m_owner, this, nullptr);
}

SimBrowser::~SimBrowser() {
    m_platform.clock().cancel(m_pending);
    m_platform.nativeDestroyed(m_owner, this, nullptr);
}

void SimBrowser::navigate(const std::string& url) {
    m_platform.checkRunning("navigate");
    // The failure is spent on one call and comes before the record, so the address is not in
    // navigations() and a load already on its way still arrives.
    if (failNextNavigation) {
        failNextNavigation = false;
        throw toolkit::Error("the navigation could not start");
    }
    m_platform.record(Navigate{m_owner, url});
    m_navigations.push_back(url);
    loadLater(url);
}

void SimBrowser::showHtml(const std::string& html) {
    m_platform.checkRunning("showHtml");
    m_platform.record(ShowHtml{m_owner, html});
    m_platform.clock().cancel(m_pending);
    m_pending =
        m_platform.clock().schedule(m_platform.clock().now() + m_platform.pageLoadMs, [this, html] {
            m_pending = 0;
            showPage("about:blank", titleOf(html));
            m_html = html;
        });
}

void SimBrowser::showPage(const std::string& url, const std::string& title) {
    m_url = url;
    // Compared before m_title is overwritten. The title is stored before the event, so a handler
    // that asks locationName() gets the new one.
    const bool changed = title != m_title;
    m_title = title;
    // Emptied for every new page; showHtml's action fills it again after this call, so the two
    // must stay in that order.
    m_html.clear();
    if (changed && m_events) {
        m_events->TitleChange(title);
    }
}

void SimBrowser::loadLater(const std::string& url) {
    // Only the last address asked for loads: with a load time of 100 ms, asking at 0 and again at
    // 60 gives one page, at 160.
    m_platform.clock().cancel(m_pending);
    m_pending =
        m_platform.clock().schedule(m_platform.clock().now() + m_platform.pageLoadMs, [this, url] {
            m_pending = 0;
            std::optional<toolkit::LoadFailure> failure;
            if (m_platform.pageFailure) {
                failure = m_platform.pageFailure(url);
            }
            // A failed load keeps the url, title and html of the page before it, and NavigateError
            // takes the place of NavigateComplete2.
            if (failure) {
                failure->url = url;
                if (m_events) {
                    // Last: the handler may destroy this browser with its form.
                    m_events->NavigateError(*failure);
                }
                return;
            }
            // An address without an entry loads all the same, with an empty title, which is itself
            // a change after a page that had one.
            const auto it = m_platform.pageTitles.find(url);
            showPage(url, it == m_platform.pageTitles.end() ? std::string() : it->second);
            if (m_events) {
                m_events->NavigateComplete2(url);
            }
        });
}

void SimBrowser::click(const std::string& url, bool newWindow) {
    m_platform.checkRunning("click");
    if (!m_events) {
        if (!newWindow) {
            loadLater(url);
        }
        return;
    }
    if (!m_events->BeforeNavigate2(url, newWindow)) {
        return;
    }
    if (!newWindow) {
        loadLater(url);
        return;
    }
    // The cast gives null when the handler returns no browser or another kind of one, and the
    // request is then dropped. The load goes through loadLater, not navigate, so the new browser
    // does not list it in navigations().
    if (auto* opened = dynamic_cast<SimBrowser*>(m_events->NewWindow3({url, 0, 0}))) {
        opened->loadLater(url);
    }
}

void SimBrowser::windowOpen(const std::string& url, int width, int height, bool fromClick) {
    m_platform.checkRunning("windowOpen");
    // Tested left to right, so BeforeNavigate2 is asked only for a click and only when events are
    // set.
    if (!fromClick || !m_events || !m_events->BeforeNavigate2(url, true)) {
        return;
    }
    if (auto* opened = dynamic_cast<SimBrowser*>(m_events->NewWindow3({url, width, height}))) {
        opened->loadLater(url);
    }
}

void SimBrowser::windowSetSize(int width, int height) {
    m_platform.checkRunning("windowSetSize");
    // A handler may destroy this browser: nothing of it is touched after the last one.
    toolkit::BrowserEvents* events = m_events;
    if (events) {
        events->WindowSetWidth(width);
        events->WindowSetHeight(height);
    }
}

void SimBrowser::windowClose() {
    m_platform.checkRunning("windowClose");
    // The handler may destroy this browser: nothing of it is touched afterwards.
    if (m_events) {
        m_events->WindowClosing();
    }
}

void SimBrowser::clickNotification() {
    m_platform.checkRunning("clickNotification");
    if (m_events) {
        m_events->NotificationClicked();
    }
}

bool SimBrowser::askPermission(const std::string& origin, toolkit::Permission permission) {
    m_platform.checkRunning("askPermission");
    return m_events && m_events->permissionRequested(origin, permission);
}

SimTransfer::SimTransfer(SimPlatform& platform, toolkit::HWND owner)
    : m_platform(platform), m_owner(owner) {
    m_platform.nativeCreated(m_owner, nullptr, this);
}

SimTransfer::~SimTransfer() {
    m_platform.clock().cancel(m_pending);
    m_platform.nativeDestroyed(m_owner, nullptr, this);
}

void SimTransfer::execute(const std::string& url, std::size_t bodyLimit) {
    m_platform.checkRunning("execute");
    m_platform.record(Execute{url});
    HttpAnswer answer = m_platform.responder(url);
    // Thrown before any count, body or pending action changes, so a transfer under way goes on;
    // the Execute record is already made.
    if (answer.executeFails) {
        throw toolkit::Error("the transfer could not start");
    }
    // An overlapping start is counted, then takes the older transfer's place: that one's pending
    // end is cancelled below and its answer is lost.
    if (m_running) {
        ++m_overlaps;
    }
    ++m_requestCount;
    m_lastUrl = url;
    m_lastBodyLimit = bodyLimit;
    m_answer = std::move(answer);
    // The control keeps no more of a body than its limit, as a real one stops reading there.
    if (m_answer.body.size() > bodyLimit) {
        m_answer.body.resize(bodyLimit);
    }
    m_running = true;
    m_body.clear();
    m_outcome = {};
    m_read = 0;
    m_platform.clock().cancel(m_pending);
    m_pending = 0;
    // With no end scheduled, m_running stays true until a later transfer finishes.
    if (!m_answer.neverFinishes) {
        m_pending =
            m_platform.clock().schedule(m_platform.clock().now() + m_answer.delayMs, [this, url] {
                m_pending = 0;
                m_running = false;
                if (m_answer.status == toolkit::TransferOutcome::kTransferFailed) {
                    m_outcome = {};
                    return;
                }
                m_body = std::move(m_answer.body);
                // An answer that names no final address is taken to come from the one requested.
                m_outcome = {m_answer.status, m_answer.finalUrl.empty() ? url : m_answer.finalUrl};
            });
    }
}

std::string SimTransfer::getChunk(std::size_t maxBytes) {
    m_platform.record(GetChunk{maxBytes});
    if (m_answer.chunkFails) {
        // Cleared before the throw, so the error comes once and the next call reads on from the
        // same place.
        m_answer.chunkFails = false;
        throw toolkit::Error("the answer could not be read");
    }
    // A body of 10 bytes read 4 at a time gives 4, 4 and 2 bytes, then empty text. The min keeps
    // the start within the body, since substr throws past its end.
    const std::string chunk = m_body.substr(std::min(m_read, m_body.size()), maxBytes);
    m_read += chunk.size();
    return chunk;
}

void SimPictureBox::loadPicture(const std::string& path) {
    m_platform.record(LoadPicture{path});
    std::ifstream in(SimPlatform::localPath(path), std::ios::binary);
    if (!in) {
        throw toolkit::Error("File not found: " + path);
    }
    char magic[4] = {};
    in.read(magic, sizeof magic);
    // Only the bytes really read are compared, so the zeros of a file shorter than four bytes do
    // not count.
    const std::string head(magic, static_cast<std::size_t>(in.gcount()));
    const bool picture = head.starts_with("\xFF\xD8\xFF") || head.starts_with("\x89PNG") ||
                         head.starts_with("GIF8") || head.starts_with("BM");
    if (!picture) {
        throw toolkit::Error("Invalid picture: " + path);
    }
    // Reached only on success; when a later load throws, the earlier picture still counts.
    m_hasPicture = true;
}

} // namespace platform::sim
