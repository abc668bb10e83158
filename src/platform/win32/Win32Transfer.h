#pragma once

// The HTTP transfer control over WinINet. Each transfer runs on a worker thread of its own with
// WinINet's blocking calls, so the user-interface thread never waits for the network; it only
// looks at what the worker has received so far. Every transfer of the process goes through the
// one internet session of the platform: connections are kept alive between polls, and the
// cookies are WinINet's, the same store the WebBrowser control uses, so the poll carries the
// login of the browser.
//
// The bounds of toolkit/TransferBounds.h are the worker's to keep: before each of its waiting
// calls it gives WinINet's time-outs no more than what is left of the bound that applies (the
// connect bound, the first-byte bound, the total bound), so that no call of the worker returns
// after the total bound; it checks the low-speed limit between reads and follows redirects
// itself, so that it can count them and check their scheme. WinINet's receive time-out counts
// from each receive, and through a proxy the send receives the proxy's answer to CONNECT
// first, after which the help desk's answer would have a whole time-out anew; so the
// user-interface thread also looks at the clock: once the first-byte bound has passed with no
// answer begun, or the total bound has passed, the transfer has ended as a failed one for the
// client, and what the worker still finishes is dropped.
//
// Who owns what: the worker alone opens, uses and closes the transfer's handles, so no handle is
// ever used after another thread closed it, and no closing of a request (which can read the rest
// of its body first) runs on the user-interface thread. The user-interface thread only cancels: it
// marks the transfer abandoned, and the worker stops at its next check. The workers live past
// their controls; the internet session waits for them before it closes, which their bounds keep
// short.

#include "Handles.h"
#include "WinApi.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::win32 {

// The workers of a session's transfers that have not ended yet.
class TransferWorkers {
public:
    void enter();
    void leave();
    // Returns once every worker has left.
    void waitForAll();

private:
    std::mutex m_mutex;
    std::condition_variable m_left;
    int m_running = 0;
};

// The process's one WinINet session, opened when the first transfer control is made.
class InternetSession {
public:
    InternetSession() = default;
    ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    HINTERNET handle();
    const std::shared_ptr<TransferWorkers>& workers() const { return m_workers; }

private:
    std::shared_ptr<TransferWorkers> m_workers = std::make_shared<TransferWorkers>();
    UniqueInternet m_session;
};

class Win32Transfer final : public toolkit::NativeTransfer {
public:
    explicit Win32Transfer(InternetSession& session);
    ~Win32Transfer() override;
    Win32Transfer(const Win32Transfer&) = delete;
    Win32Transfer& operator=(const Win32Transfer&) = delete;

    void execute(const std::string& url, std::size_t bodyLimit) override;
    bool stillExecuting() const override;
    std::string getChunk(std::size_t maxBytes) override;
    toolkit::TransferOutcome outcome() const override;

private:
    // What the worker and the user-interface thread share; the worker keeps it alive for as
    // long as it runs, also past the control.
    struct Shared {
        std::mutex mutex;
        std::string body;
        std::size_t bodyLimit = 0;
        // GetTickCount64 values: the first byte's and the whole transfer's bounds.
        std::uint64_t firstByteDeadline = 0;
        std::uint64_t deadline = 0;
        // The answer the body comes from; stays failed unless the transfer ends well.
        toolkit::TransferOutcome outcome;
        // Set by the user-interface thread: the client wants nothing more of this transfer.
        std::atomic<bool> abandoned{false};
        // Set by the worker once the first answer's status line is there: the help desk's own
        // (or a redirect's), never a proxy's answer to CONNECT, which WinINet reads inside
        // the same send.
        std::atomic<bool> answered{false};
        // The worker has ended the transfer; body and outcome are final.
        std::atomic<bool> finished{false};
    };
    static void fetch(std::shared_ptr<Shared> shared, HINTERNET session,
                      std::shared_ptr<TransferWorkers> workers, std::wstring url);
    // Follows the address and its redirects on the worker's own handles; true when an answer
    // was read, its body and outcome in `shared`.
    static bool receive(Shared& shared, HINTERNET session, std::wstring url,
                        UniqueInternet& connection, UniqueInternet& request);
    static bool readBody(Shared& shared, HINTERNET request);
    void abandon();

    InternetSession& m_session;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    std::size_t m_read = 0;
};

} // namespace platform::win32
