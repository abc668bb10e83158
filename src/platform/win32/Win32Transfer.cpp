#include "Win32Transfer.h"

#include "WideText.h"
#include "toolkit/Error.h"

#include <system_error>

namespace platform::win32 {

namespace {

// A fresh answer every time (a poll must never be served from the cache, nor fill it), on a
// connection that stays open for the next poll, and never a dialog of WinINet's own.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_UI;

constexpr DWORD kReadSize = 8192;

} // namespace

HINTERNET InternetSession::handle() {
    if (!m_session) {
        // The system's proxy settings, as the transfer control's default; WinINet's own
        // time-outs.
        m_session.reset(
            InternetOpenW(L"Orvanekf", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    }
    return m_session.get();
}

Win32Transfer::Win32Transfer(HINTERNET session)
    : m_session(session), m_shared(std::make_shared<Shared>()) {}

Win32Transfer::~Win32Transfer() {
    abandon();
}

void Win32Transfer::abandon() {
    if (!m_worker.joinable()) {
        return;
    }
    if (!m_shared->running) {
        m_worker.join();
        return;
    }
    // Closing the request ends a read that waits for the network; a worker that is still
    // connecting finishes on WinINet's time-out and finds the transfer abandoned. Either way
    // the user-interface thread does not wait for it.
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->abandoned = true;
        if (m_shared->request) {
            InternetCloseHandle(std::exchange(m_shared->request, nullptr));
        }
    }
    m_worker.detach();
}

void Win32Transfer::execute(const std::string& url) {
    if (!m_session) {
        throw toolkit::Error("no internet session");
    }
    abandon();
    m_shared = std::make_shared<Shared>();
    m_read = 0;
    m_shared->running = true;
    try {
        m_worker = std::thread(&Win32Transfer::fetch, m_shared, m_session, toWide(url));
    } catch (const std::system_error&) {
        m_shared->running = false;
        throw toolkit::Error("the transfer cannot start");
    }
}

void Win32Transfer::fetch(std::shared_ptr<Shared> shared, HINTERNET session, std::wstring url) {
    try {
        receive(*shared, session, url);
    } catch (...) {
        // Nothing may leave a thread's function; a transfer that could not hold its body (out
        // of memory) ends like a failed one.
        const std::lock_guard lock(shared->mutex);
        if (shared->request) {
            InternetCloseHandle(std::exchange(shared->request, nullptr));
        }
        shared->body.clear();
    }
    shared->running = false;
}

void Win32Transfer::receive(Shared& shared, HINTERNET session, const std::wstring& url) {
    HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0, kRequestFlags, 0);
    bool failed = request == nullptr;
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.abandoned) {
            if (request) {
                InternetCloseHandle(request);
            }
            return;
        }
        shared.request = request;
    }
    std::string buffer(kReadSize, '\0');
    while (!failed) {
        DWORD got = 0;
        if (!InternetReadFile(request, buffer.data(), kReadSize, &got)) {
            failed = true;
            break;
        }
        if (got == 0) {
            break;
        }
        const std::lock_guard lock(shared.mutex);
        if (shared.abandoned) {
            break;
        }
        shared.body.append(buffer.data(), got);
    }
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.request) {
            InternetCloseHandle(std::exchange(shared.request, nullptr));
        }
        // A transfer that broke off (refused, reset, timed out) has no body at all, not the
        // part of one that came before the break.
        if (failed) {
            shared.body.clear();
        }
    }
}

bool Win32Transfer::stillExecuting() const {
    return m_shared->running;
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
