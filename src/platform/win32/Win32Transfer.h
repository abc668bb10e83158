#pragma once

// The HTTP transfer control over WinINet. Each transfer runs on a worker thread of its own with
// WinINet's blocking calls, so the user-interface thread never waits for the network; it only
// looks at what the worker has received so far. Every transfer of the process goes through the
// one internet session of the platform: connections are kept alive between polls, and the
// cookies are WinINet's, the same store the WebBrowser control uses, so the poll carries the
// login of the browser.

#include "Handles.h"
#include "WinApi.h"

#include <atomic>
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

    void execute(const std::string& url) override;
    bool stillExecuting() const override;
    std::string getChunk(std::size_t maxBytes) override;

private:
    // What the worker and the user-interface thread share; the worker keeps it alive for as
    // long as it runs, also past the control.
    struct Shared {
        std::mutex mutex;
        std::string body;
        HINTERNET request = nullptr;
        bool abandoned = false;
        std::atomic<bool> running{false};
    };
    static void fetch(std::shared_ptr<Shared> shared, HINTERNET session, std::wstring url);
    static void receive(Shared& shared, HINTERNET session, const std::wstring& url);
    void abandon();

    HINTERNET m_session;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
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
