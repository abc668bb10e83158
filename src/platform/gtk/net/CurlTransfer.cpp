#include "platform/gtk/net/CurlTransfer.h"

#include "platform/gtk/web/WebData.h"
#include "toolkit/Error.h"

#include <algorithm>
#include <cstdlib>

namespace platform::gtk {

namespace {

// The cookie lookup normally answers within milliseconds; when it does not, the request goes
// out without cookies early enough to finish well inside the total time-out.
constexpr guint kCookieLookupMs = 500;
// How often a hop that waits for the authorities looks again; they are read once, in a few
// hundred milliseconds at most.
constexpr guint kTrustWaitMs = 10;
// curl's low-speed window also runs while the request waits for its answer, so it must not be
// shorter than the first-byte time-out, or it would be the first-byte time-out itself.
static_assert(toolkit::kTransferLowSpeedSeconds * 1000 >= toolkit::kTransferFirstByteMs);

// A redirect keeps the scheme or goes from HTTP to HTTPS, never from HTTPS down to HTTP.
bool allowedRedirect(const std::string& from, const std::string& to) {
    const bool fromHttps = from.starts_with("https:");
    return to.starts_with("https:") || (!fromHttps && to.starts_with("http:"));
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Loopback is always reached directly, whatever proxy the environment names for the rest. A
// list of "*" alone already means every host, and stays as it is: curl takes "*" for every host
// only when it is the whole list.
std::string noProxyList() {
    const std::string loopback = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            const std::string list = value;
            return list == "*" ? list : list + "," + loopback;
        }
    }
    return loopback;
}

std::string cookieHeader(GList* cookies) {
    std::string header;
    for (GList* it = cookies; it; it = it->next) {
        auto* cookie = static_cast<SoupCookie*>(it->data);
        if (!header.empty()) {
            header += "; ";
        }
        header += soup_cookie_get_name(cookie);
        header += '=';
        header += soup_cookie_get_value(cookie);
    }
    return header;
}

} // namespace

CurlTransfer::CurlTransfer(CurlLoop& loop) : m_loop(loop), m_easy(curl_easy_init()) {
    if (!m_easy) {
        throw toolkit::Error("the transfer control cannot be created");
    }
    CURL* easy = m_easy.get();
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toolkit::kTransferConnectMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, toolkit::kTransferLowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, toolkit::kTransferLowSpeedSeconds);
    // A second guard behind the control's own total deadline, should the main loop fall behind.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toolkit::kTransferTotalMs);
    // The control follows redirects itself (see the header).
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A transfer ended during its name lookup does not wait for the lookup's thread.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvanekf");
    // Through a proxy, an HTTPS hop begins with the proxy's answer to CONNECT, which says
    // nothing of the help desk: kept from the header callback, it cannot pass for the help
    // desk's first byte, and a hung help desk behind a quick proxy meets the first-byte bound.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    const std::string noProxy = noProxyList();
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
}

CurlTransfer::~CurlTransfer() {
    abandon();
}

void CurlTransfer::abandon() {
    m_cookieDeadline.reset();
    m_trustWait.reset();
    m_firstByteDeadline.reset();
    m_totalDeadline.reset();
    m_proxyLookup.cancel();
    if (m_cookieRequest) {
        // The cookie callback still runs, with a cancellation error, and then leaves this
        // object alone.
        g_cancellable_cancel(m_cookieRequest.get());
        m_cookieRequest.reset();
    }
    if (m_inLoop) {
        // Removing an unfinished transfer closes its connection, so nothing of it is left
        // when the next one starts.
        m_loop.remove(m_easy.get());
        m_inLoop = false;
    }
}

void CurlTransfer::giveUp() {
    abandon();
    m_running = false;
    m_body.clear();
    m_outcome = {};
}

void CurlTransfer::execute(const std::string& url, std::size_t bodyLimit) {
    abandon();
    m_outcome = {};
    m_bodyLimit = bodyLimit;
    m_redirects = 0;
    m_read = 0;
    m_running = true;
    m_firstByteDeadline = SourceId(g_timeout_add(static_cast<guint>(toolkit::kTransferFirstByteMs),
                                                 &CurlTransfer::onFirstByteLate, this));
    m_totalDeadline = SourceId(g_timeout_add(static_cast<guint>(toolkit::kTransferTotalMs),
                                             &CurlTransfer::onTotalLate, this));
    startHop(url);
}

void CurlTransfer::startHop(const std::string& url) {
    m_url = url;
    m_body.clear();
    m_bodyFull = false;
    m_cookieRequest = adopt(g_cancellable_new());
    webkit_cookie_manager_get_cookies(sharedCookieManager(), url.c_str(), m_cookieRequest.get(),
                                      &CurlTransfer::onCookies, this);
    m_cookieDeadline = SourceId(g_timeout_add(kCookieLookupMs, &CurlTransfer::onCookiesLate, this));
}

gboolean CurlTransfer::onCookiesLate(gpointer self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_cookieDeadline.release();
    g_cancellable_cancel(transfer->m_cookieRequest.get());
    transfer->m_cookieRequest.reset();
    transfer->startRequest({});
    return G_SOURCE_REMOVE;
}

gboolean CurlTransfer::onTrustWait(gpointer self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_trustWait.release();
    transfer->sendRequest();
    return G_SOURCE_REMOVE;
}

gboolean CurlTransfer::onFirstByteLate(gpointer self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_firstByteDeadline.release();
    transfer->giveUp();
    return G_SOURCE_REMOVE;
}

gboolean CurlTransfer::onTotalLate(gpointer self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_totalDeadline.release();
    transfer->giveUp();
    return G_SOURCE_REMOVE;
}

void CurlTransfer::onCookies(GObject* manager, GAsyncResult* result, gpointer self) {
    GError* rawError = nullptr;
    GList* cookies =
        webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &rawError);
    const GErrorPtr error(rawError);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return; // the transfer was destroyed or started anew: `self` may be gone
    }
    // Any other failure to read the cookies sends the request without them; the server then
    // answers as it answers a stranger.
    const std::string header = cookieHeader(cookies);
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_cookieDeadline.reset();
    transfer->m_cookieRequest.reset();
    transfer->startRequest(header);
}

void CurlTransfer::startRequest(const std::string& cookies) {
    m_cookies = cookies;
    m_proxyLookup.find(m_url, [this](const ProxyAnswer& proxy) {
        m_proxy = proxy;
        sendRequest();
    });
}

void CurlTransfer::sendRequest() {
    CURL* easy = m_easy.get();
    if (m_url.starts_with("https:")) {
        TrustStore& trust = m_loop.trust();
        if (!trust.ready()) {
            m_trustWait = SourceId(g_timeout_add(kTrustWaitMs, &CurlTransfer::onTrustWait, this));
            return;
        }
        trust.apply(easy);
    }
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    // nullptr leaves curl to the environment's proxy; "" is no proxy at all, even with one
    // named in the environment. CURLOPT_NOPROXY still sends loopback direct either way.
    curl_easy_setopt(easy, CURLOPT_PROXY, m_proxy.curlDecides ? nullptr : m_proxy.proxy.c_str());
    // curl copies the text; an empty header sends no Cookie line at all. It goes with this
    // hop's request alone.
    curl_easy_setopt(easy, CURLOPT_COOKIE, m_cookies.empty() ? nullptr : m_cookies.c_str());
    m_inLoop = m_loop.start(easy, *this);
    if (!m_inLoop) {
        transferDone(CURLE_FAILED_INIT);
    }
}

std::size_t CurlTransfer::onData(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t bytes = size * count;
    const std::size_t room = transfer->m_bodyLimit - transfer->m_body.size();
    if (bytes > room) {
        // Taking less than curl offers stops the transfer and closes its connection; the
        // body as far as the limit is the answer.
        transfer->m_body.append(data, room);
        transfer->m_bodyFull = true;
        return room;
    }
    transfer->m_body.append(data, bytes);
    return bytes;
}

std::size_t CurlTransfer::onHeader(char*, std::size_t size, std::size_t count, void* self) {
    // The status line is the first byte of the answer; so is that of a redirect's answer. A
    // proxy's answer to CONNECT never comes here (CURLOPT_SUPPRESS_CONNECT_HEADERS).
    static_cast<CurlTransfer*>(self)->m_firstByteDeadline.reset();
    return size * count;
}

void CurlTransfer::transferDone(CURLcode result) {
    m_inLoop = false;
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && m_bodyFull)) {
        // A transfer that broke off (refused, reset, timed out) has no body, as the Windows
        // control gives none; a complete answer with an error status keeps its body.
        end({});
        return;
    }
    long status = 0;
    char* effective = nullptr;
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
    const std::string next = redirectTarget(status);
    if (next.empty()) {
        end({static_cast<int>(status), effective ? effective : m_url});
    } else if (m_redirects >= toolkit::kTransferMaxRedirects || !allowedRedirect(m_url, next)) {
        end({});
    } else {
        ++m_redirects;
        startHop(next);
    }
}

void CurlTransfer::end(const toolkit::TransferOutcome& outcome) {
    m_running = false;
    m_firstByteDeadline.reset();
    m_totalDeadline.reset();
    if (outcome.failed()) {
        m_body.clear();
    }
    m_outcome = outcome;
}

std::string CurlTransfer::redirectTarget(long status) const {
    char* target = nullptr;
    if (!isRedirect(status) ||
        curl_easy_getinfo(m_easy.get(), CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target) {
        // A redirect that names no address is an answer like any other.
        return {};
    }
    return target;
}

std::string CurlTransfer::getChunk(std::size_t maxBytes) {
    const std::size_t start = std::min(m_read, m_body.size());
    const std::string chunk = m_body.substr(start, maxBytes);
    m_read = start + chunk.size();
    return chunk;
}

} // namespace platform::gtk
