#include "Win32Transfer.h"

#include "WideText.h"
#include "toolkit/Error.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace platform::win32 {

namespace {

// A fresh answer every time (a poll must never be served from the cache, nor fill it), on a
// connection that stays open for the next poll, and never a dialog of WinINet's own. Redirects
// are the worker's to follow, so that it can count them and check where they lead.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI |
                                INTERNET_FLAG_NO_AUTO_REDIRECT;

constexpr DWORD kReadSize = 8192;

// The longest a call of the worker waits for data: WinINet's receive time-out.
constexpr long kClosingMs = toolkit::kTransferFirstByteMs;

// Where a request goes, as WinINet's connect and request calls want it.
struct Target {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object; // path and query
};

bool crack(const std::wstring& url, Target& target) {
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    // Non-zero lengths with no buffers ask for pointers into the address itself.
    parts.dwHostNameLength = 1;
    parts.dwUrlPathLength = 1;
    parts.dwExtraInfoLength = 1;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
        return false;
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return false;
    }
    target.scheme = parts.nScheme;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.object.assign(parts.lpszUrlPath ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
    target.object.append(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
    if (target.object.empty()) {
        target.object = L"/";
    }
    return !target.host.empty();
}

DWORD statusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
        return 0;
    }
    return status;
}

bool isRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// WinINet takes a header block as it comes, lines that are no header and control bytes
// included, where libcurl refuses it; such an answer is a failed transfer on both platforms.
bool wellFormed(HINTERNET request) {
    const DWORD status = statusCode(request);
    if (status < 100 || status > 599) {
        return false;
    }
    DWORD size = 0;
    HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    if (size == 0) {
        return false;
    }
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(request, HTTP_QUERY_RAW_HEADERS_CRLF, raw.data(), &size, nullptr)) {
        return false;
    }
    raw.resize(size / sizeof(wchar_t));
    // The status line first, then one "name: value" per line.
    std::size_t start = raw.find(L"\r\n");
    while (start != std::wstring::npos && start + 2 < raw.size()) {
        start += 2;
        const std::size_t end = std::min(raw.find(L"\r\n", start), raw.size());
        const std::wstring line = raw.substr(start, end - start);
        const bool control =
            std::any_of(line.begin(), line.end(), [](wchar_t c) { return c < L' ' && c != L'\t'; });
        if (!line.empty() && (control || line.find(L':') == std::wstring::npos)) {
            return false;
        }
        start = end;
    }
    return true;
}

// The redirect's new address, resolved against the one that answered; "" without one.
std::wstring redirectTarget(HINTERNET request, const std::wstring& from) {
    DWORD size = 0;
    HttpQueryInfoW(request, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
    if (size == 0) {
        return {};
    }
    std::vector<wchar_t> location(size / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(request, HTTP_QUERY_LOCATION, location.data(), &size, nullptr)) {
        return {};
    }
    DWORD combinedSize = 0;
    InternetCombineUrlW(from.c_str(), location.data(), nullptr, &combinedSize, ICU_NO_ENCODE);
    if (combinedSize == 0) {
        return {};
    }
    std::vector<wchar_t> combined(combinedSize + 1, L'\0');
    if (!InternetCombineUrlW(from.c_str(), location.data(), combined.data(), &combinedSize,
                             ICU_NO_ENCODE)) {
        return {};
    }
    return combined.data();
}

// Redirects keep the scheme or go from HTTP to HTTPS, never from HTTPS down to HTTP.
bool allowedRedirect(INTERNET_SCHEME from, INTERNET_SCHEME to) {
    return from == to || (from == INTERNET_SCHEME_HTTP && to == INTERNET_SCHEME_HTTPS);
}

void setTimeout(HINTERNET session, DWORD option, long ms) {
    DWORD value = static_cast<DWORD>(ms);
    InternetSetOptionW(session, option, &value, sizeof(value));
}

} // namespace

HINTERNET InternetSession::handle() {
    if (!m_session) {
        // The system's proxy settings, as the transfer control's default. Every connection and
        // request of the session inherits its time-outs: the receive time-out bounds each wait
        // for data, the first byte of the answer among them.
        m_session.reset(
            InternetOpenW(L"Orvanekf", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
        if (m_session) {
            setTimeout(m_session.get(), INTERNET_OPTION_CONNECT_TIMEOUT,
                       toolkit::kTransferConnectMs);
            setTimeout(m_session.get(), INTERNET_OPTION_SEND_TIMEOUT, toolkit::kTransferConnectMs);
            setTimeout(m_session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT,
                       toolkit::kTransferFirstByteMs);
        }
    }
    return m_session.get();
}

Win32Transfer::Win32Transfer(HINTERNET session)
    : m_session(session), m_shared(std::make_shared<Shared>()) {}

Win32Transfer::~Win32Transfer() {
    abandon();
}

void Win32Transfer::closeHandles(Shared& shared) {
    HINTERNET request = nullptr;
    HINTERNET connection = nullptr;
    {
        const std::lock_guard lock(shared.mutex);
        request = std::exchange(shared.request, nullptr);
        connection = std::exchange(shared.connection, nullptr);
    }
    // Outside the lock: closing a request reads what is left of its body first, so that the
    // connection can serve again, and that may take as long as the server keeps sending.
    if (request) {
        InternetCloseHandle(request);
    }
    if (connection) {
        InternetCloseHandle(connection);
    }
}

void Win32Transfer::closeShared(Shared& shared) {
    {
        const std::lock_guard lock(shared.mutex);
        shared.abandoned = true;
        shared.body.clear();
    }
    // Where the worker waits in a call on these handles, WinINet closes them when the call
    // returns, which the receive time-out bounds; the worker then finds the transfer abandoned.
    closeHandles(shared);
}

void Win32Transfer::abandon() {
    if (!m_worker.joinable()) {
        return;
    }
    if (m_shared->finished) {
        m_worker.join();
        return;
    }
    // The user-interface thread does not wait for the worker, which may still be closing the
    // handles of a transfer that is over: its handles are closed here, and it ends on its own.
    closeShared(*m_shared);
    m_worker.detach();
}

void Win32Transfer::execute(const std::string& url, std::size_t bodyLimit) {
    if (!m_session) {
        throw toolkit::Error("no internet session");
    }
    abandon();
    m_shared = std::make_shared<Shared>();
    m_shared->bodyLimit = bodyLimit;
    m_read = 0;
    m_deadline = GetTickCount64() + static_cast<std::uint64_t>(toolkit::kTransferTotalMs);
    m_shared->running = true;
    try {
        m_worker = std::thread(&Win32Transfer::fetch, m_shared, m_session, toWide(url));
    } catch (const std::system_error&) {
        m_shared->running = false;
        throw toolkit::Error("the transfer cannot start");
    }
}

void Win32Transfer::fetch(std::shared_ptr<Shared> shared, HINTERNET session, std::wstring url) {
    bool failed = true;
    try {
        failed = !receive(*shared, session, std::move(url));
    } catch (...) {
        // Nothing may leave a thread's function; a transfer that could not hold its body (out
        // of memory) ends like a failed one.
    }
    if (failed) {
        // A transfer that broke off (refused, reset, timed out) has no body at all, not the
        // part of one that came before the break.
        const std::lock_guard lock(shared->mutex);
        shared->body.clear();
        shared->outcome = {};
    }
    // The transfer is over for the client before its handles are closed, which may take long.
    shared->running = false;
    closeHandles(*shared);
    shared->finished = true;
}

bool Win32Transfer::receive(Shared& shared, HINTERNET session, std::wstring url) {
    Target target;
    if (!crack(url, target)) {
        return false;
    }
    for (long redirects = 0;; ++redirects) {
        HINTERNET connection = InternetConnectW(session, target.host.c_str(), target.port, nullptr,
                                                nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        const DWORD secure = target.scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
        HINTERNET request =
            connection ? HttpOpenRequestW(connection, L"GET", target.object.c_str(), nullptr,
                                          nullptr, nullptr, kRequestFlags | secure, 0)
                       : nullptr;
        if (request) {
            // The request's own time-outs, should WinINet not hand the session's down.
            setTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, toolkit::kTransferConnectMs);
            setTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, toolkit::kTransferConnectMs);
            setTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, toolkit::kTransferFirstByteMs);
        }
        // The handles of a redirect's answer go before the next request's are shared.
        closeHandles(shared);
        {
            // The handles are the shared state's from here on: it closes them, here or on
            // the user-interface thread, whichever comes first.
            const std::lock_guard lock(shared.mutex);
            if (shared.abandoned) {
                if (request) {
                    InternetCloseHandle(request);
                }
                if (connection) {
                    InternetCloseHandle(connection);
                }
                return false;
            }
            shared.connection = connection;
            shared.request = request;
        }
        if (!request || !HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
            return false;
        }
        if (!wellFormed(request)) {
            return false;
        }
        const DWORD status = statusCode(request);
        const std::wstring next = isRedirect(status) ? redirectTarget(request, url) : L"";
        if (next.empty()) {
            // A redirect that names no address is an answer like any other.
            if (!readBody(shared, request)) {
                return false;
            }
            const std::lock_guard lock(shared.mutex);
            shared.outcome = {static_cast<int>(status), fromWide(url)};
            return true;
        }
        Target nextTarget;
        if (redirects >= toolkit::kTransferMaxRedirects || !crack(next, nextTarget) ||
            !allowedRedirect(target.scheme, nextTarget.scheme)) {
            return false;
        }
        url = next;
        target = nextTarget;
    }
}

bool Win32Transfer::readBody(Shared& shared, HINTERNET request) {
    std::string buffer(kReadSize, '\0');
    const std::uint64_t windowMs = toolkit::kTransferLowSpeedSeconds * 1000;
    const std::uint64_t windowBytes =
        toolkit::kTransferLowSpeedBytes * toolkit::kTransferLowSpeedSeconds;
    std::uint64_t windowStart = GetTickCount64();
    std::uint64_t inWindow = 0;
    for (;;) {
        DWORD room = 0;
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.abandoned) {
                return false;
            }
            room = static_cast<DWORD>(
                std::min<std::size_t>(kReadSize, shared.bodyLimit - shared.body.size()));
        }
        if (room == 0) {
            // The body is as long as the control keeps: stop reading here, and the handles'
            // closing closes the connection with the rest unread.
            return true;
        }
        // A read waits until it has all it asked for, however slowly that comes; asking for
        // what has arrived lets the low-speed check below see a server that drips.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
            return false;
        }
        if (available == 0) {
            return true;
        }
        DWORD got = 0;
        if (!InternetReadFile(request, buffer.data(), std::min(room, available), &got)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.abandoned) {
                return false;
            }
            shared.body.append(buffer.data(), got);
        }
        inWindow += got;
        const std::uint64_t now = GetTickCount64();
        if (now - windowStart >= windowMs) {
            if (inWindow < windowBytes) {
                return false; // a server that drips its answer
            }
            windowStart = now;
            inWindow = 0;
        }
    }
}

bool Win32Transfer::stillExecuting() const {
    if (m_shared->finished || (!m_shared->running && !m_shared->abandoned)) {
        return false;
    }
    const std::uint64_t now = GetTickCount64();
    if (!m_shared->abandoned) {
        if (now < m_deadline) {
            return true;
        }
        // The total time-out: the transfer has failed. Its handles are closed here, but
        // WinINet lets go of the connection only when the worker's waiting call returns.
        closeShared(*m_shared);
    }
    // So that a given-up connection is gone before the next transfer starts, the control runs
    // on until the worker is done, for as long as one wait for data may take at most.
    return now < m_deadline + static_cast<std::uint64_t>(kClosingMs);
}

toolkit::TransferOutcome Win32Transfer::outcome() const {
    if (stillExecuting()) {
        return {};
    }
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->abandoned ? toolkit::TransferOutcome{} : m_shared->outcome;
}

std::string Win32Transfer::getChunk(std::size_t maxBytes) {
    const std::lock_guard lock(m_shared->mutex);
    const std::string& body = m_shared->body;
    const std::size_t start = std::min(m_read, body.size());
    std::string chunk = body.substr(start, maxBytes);
    m_read = start + chunk.size();
    return chunk;
}

} // namespace platform::win32
