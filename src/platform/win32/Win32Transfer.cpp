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

void setTimeout(HINTERNET handle, DWORD option, std::uint64_t ms) {
    DWORD value = static_cast<DWORD>(ms);
    InternetSetOptionW(handle, option, &value, sizeof(value));
}

// The milliseconds left until a deadline; 0 once it has passed.
std::uint64_t left(std::uint64_t deadline) {
    const std::uint64_t now = GetTickCount64();
    return now >= deadline ? 0 : deadline - now;
}

} // namespace

void TransferWorkers::enter() {
    const std::lock_guard lock(m_mutex);
    ++m_running;
}

void TransferWorkers::leave() {
    const std::lock_guard lock(m_mutex);
    --m_running;
    m_left.notify_all();
}

void TransferWorkers::waitForAll() {
    std::unique_lock lock(m_mutex);
    m_left.wait(lock, [this] { return m_running == 0; });
}

InternetSession::~InternetSession() {
    // A worker of a control that is gone may still be ending its transfer, on handles of this
    // session; its bounds end it soon.
    m_workers->waitForAll();
}

HINTERNET InternetSession::handle() {
    if (!m_session) {
        // The system's proxy settings, as the transfer control's default. Each request sets
        // its own time-outs (see the header).
        m_session.reset(
            InternetOpenW(L"Orvanekf", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    }
    return m_session.get();
}

Win32Transfer::Win32Transfer(InternetSession& session)
    : m_session(session), m_shared(std::make_shared<Shared>()) {}

Win32Transfer::~Win32Transfer() {
    abandon();
}

void Win32Transfer::abandon() {
    m_shared->abandoned = true;
    if (m_worker.joinable()) {
        // The worker ends on its own, within the total bound at the latest, and closes its
        // handles itself; the user-interface thread does not wait for it.
        m_worker.detach();
    }
}

void Win32Transfer::execute(const std::string& url, std::size_t bodyLimit) {
    HINTERNET session = m_session.handle();
    if (!session) {
        throw toolkit::Error("no internet session");
    }
    abandon();
    m_shared = std::make_shared<Shared>();
    m_shared->bodyLimit = bodyLimit;
    const std::uint64_t now = GetTickCount64();
    m_shared->firstByteDeadline = now + static_cast<std::uint64_t>(toolkit::kTransferFirstByteMs);
    m_shared->deadline = now + static_cast<std::uint64_t>(toolkit::kTransferTotalMs);
    m_read = 0;
    const std::shared_ptr<TransferWorkers>& workers = m_session.workers();
    workers->enter();
    try {
        m_worker = std::thread(&Win32Transfer::fetch, m_shared, session, workers, toWide(url));
    } catch (const std::system_error&) {
        workers->leave();
        m_shared->finished = true;
        throw toolkit::Error("the transfer cannot start");
    }
}

void Win32Transfer::fetch(std::shared_ptr<Shared> shared, HINTERNET session,
                          std::shared_ptr<TransferWorkers> workers, std::wstring url) {
    // Declared before the transfer's handles, so that they are closed before the worker leaves.
    struct Leave {
        TransferWorkers& workers;
        ~Leave() { workers.leave(); }
    } leave{*workers};
    UniqueInternet connection;
    UniqueInternet request;
    bool received = false;
    try {
        received = receive(*shared, session, std::move(url), connection, request);
    } catch (...) {
        // Nothing may leave a thread's function; a transfer that could not hold its body (out
        // of memory) ends like a failed one.
    }
    {
        const std::lock_guard lock(shared->mutex);
        if (!received || shared->abandoned) {
            // A transfer that broke off (refused, reset, timed out) has no body at all, not the
            // part of one that came before the break.
            shared->body.clear();
            shared->outcome = {};
        }
    }
    // The transfer is over for the client before its handles are closed: closing a request
    // reads what is left of its body first, so that the connection can serve again, and that
    // may take as long as the server keeps sending.
    shared->finished = true;
    request.reset();
    connection.reset();
}

bool Win32Transfer::receive(Shared& shared, HINTERNET session, std::wstring url,
                            UniqueInternet& connection, UniqueInternet& request) {
    Target target;
    if (!crack(url, target)) {
        return false;
    }
    for (long redirects = 0;; ++redirects) {
        // The handles of a redirect's answer go before the next request's are opened.
        request.reset();
        connection.reset();
        const std::uint64_t remaining = left(shared.deadline);
        if (shared.abandoned || remaining == 0) {
            return false;
        }
        connection.reset(InternetConnectW(session, target.host.c_str(), target.port, nullptr,
                                          nullptr, INTERNET_SERVICE_HTTP, 0, 0));
        const DWORD secure = target.scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0;
        if (connection) {
            request.reset(HttpOpenRequestW(connection.get(), L"GET", target.object.c_str(), nullptr,
                                           nullptr, nullptr, kRequestFlags | secure, 0));
        }
        if (!request) {
            return false;
        }
        // No wait of the request outlasts the total bound; the first answer's first byte has
        // its own, earlier bound.
        const std::uint64_t firstByte =
            redirects == 0 ? std::min(remaining, left(shared.firstByteDeadline)) : remaining;
        const std::uint64_t connect =
            std::min<std::uint64_t>(remaining, toolkit::kTransferConnectMs);
        setTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT,
                   std::max<std::uint64_t>(connect, 1));
        setTimeout(request.get(), INTERNET_OPTION_SEND_TIMEOUT,
                   std::max<std::uint64_t>(connect, 1));
        setTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT,
                   std::max<std::uint64_t>(firstByte, 1));
        if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) {
            return false;
        }
        shared.answered = true;
        if (!wellFormed(request.get())) {
            return false;
        }
        const DWORD status = statusCode(request.get());
        const std::wstring next = isRedirect(status) ? redirectTarget(request.get(), url) : L"";
        if (next.empty()) {
            // A redirect that names no address is an answer like any other.
            if (!readBody(shared, request.get())) {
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
        // The wait for the next part ends with the total bound at the latest.
        const std::uint64_t remaining = left(shared.deadline);
        if (remaining == 0) {
            return false;
        }
        setTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, remaining);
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
    if (m_shared->finished || m_shared->abandoned) {
        return false;
    }
    const std::uint64_t now = GetTickCount64();
    if (now < m_shared->deadline && (m_shared->answered || now < m_shared->firstByteDeadline)) {
        return true;
    }
    // A bound has passed: the transfer has failed, whatever its worker still finishes, which
    // ends on its own a moment later.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->abandoned = true;
    m_shared->body.clear();
    m_shared->outcome = {};
    return false;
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
