#pragma once

// The HTTP transfer control over WinINet. Each transfer runs on a worker thread of its own with
// WinINet's blocking calls, so the user-interface thread never waits for the network; it only
// looks at what the worker has received so far. Every transfer of the process goes through the
// one internet session of the platform: connections are kept alive between polls, and the
// cookies are WinINet's, the same store the WebBrowser control uses, so the poll carries the
// login of the browser.
//
// The bounds of toolkit/TransferBounds.h: WinINet applies the connect time-out, and its receive
// time-out bounds every single wait for data (the first byte among them); the worker checks the
// low-speed limit between reads and follows redirects itself, so that it can count them and
// check their scheme. The total time-out is the user-interface thread's: once it has passed,
// the transfer has failed and its handles are closed; the control runs on until the worker's
// waiting call has returned and the connection is gone, one receive time-out at most.

#include "Handles.h"
#include "WinApi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::win32 {

class Win32Transfer final : public toolkit::NativeTransfer {
public:
    explicit Win32Transfer(HINTERNET session);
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
        // The answer the body comes from; stays failed unless the transfer ends well.
        toolkit::TransferOutcome outcome;
        // The handles the worker waits on, so that the user-interface thread can close them.
        HINTERNET connection = nullptr;
        HINTERNET request = nullptr;
        std::atomic<bool> abandoned{false};
        std::atomic<bool> running{false};
        // The worker has closed its handles and touches nothing any more.
        std::atomic<bool> finished{false};
    };
    static void fetch(std::shared_ptr<Shared> shared, HINTERNET session, std::wstring url);
    static bool receive(Shared& shared, HINTERNET session, std::wstring url);
    static bool readBody(Shared& shared, HINTERNET request);
    static void closeHandles(Shared& shared);
    // Marks the transfer abandoned, drops what it received and closes its handles.
    static void closeShared(Shared& shared);
    void abandon();

    HINTERNET m_session;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    std::uint64_t m_deadline = 0; // GetTickCount64 at which the transfer is over
    std::size_t m_read = 0;
};

// The process's one WinINet session, opened when the first transfer control is made.
class InternetSession {
public:
    HINTERNET handle();

private:
    UniqueInternet m_session;
};

} // namespace platform::win32
