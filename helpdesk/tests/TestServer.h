#pragma once

#include "HelpDesk.h"
#include "HelpDeskServer.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace helpdesk::test {

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A clock that moves only when a test moves it.
class FakeClock {
public:
    FakeClock() : m_now(std::make_shared<std::atomic<std::int64_t>>(1'700'000'000)) {}

    Clock clock() const {
        return [now = m_now] { return now->load(); };
    }
    void advance(std::int64_t seconds) { *m_now += seconds; }

private:
    std::shared_ptr<std::atomic<std::int64_t>> m_now;
};

// The help desk on a data folder, served on a free loopback port from a thread of its own.
class TestServer {
public:
    explicit TestServer(const std::filesystem::path& dataDir, Clock clock = systemNow,
                        int keepAliveSeconds = 10);
    // With these limits on its connections.
    TestServer(const std::filesystem::path& dataDir, ConnectionLimits limits);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return m_server.port(); }
    HelpDesk& desk() { return m_desk; }
    void addAgent(const std::string& name, const std::string& password);

    // Stops the server; its log and totals are complete from then on.
    void stop();
    std::string log() const { return m_log.str(); }
    ServerStats stats() const { return m_server.stats(); }

private:
    std::ostringstream m_log;
    HelpDesk m_desk;
    HelpDeskServer m_server;
    std::thread m_thread;
};

} // namespace helpdesk::test
