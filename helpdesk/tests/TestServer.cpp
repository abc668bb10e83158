/*
 * Gives each test its own folder and a real server on the loopback address. The server runs in a
 * second thread from the constructor until `stop`, which the destructor calls too.
 */
#include "TestServer.h"

#include "PasswordHasher.h"

#include <stdexcept>
#include <stdlib.h>

namespace helpdesk::test {

TempDir::TempDir() {
    auto pattern = (std::filesystem::temp_directory_path() / "helpdesk-test-XXXXXX").string();
    // `mkdtemp` replaces the six X in place, so the string must be writable and afterwards holds
    // the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw for file system errors, which a destructor
    // must not let out.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

ServerOptions loopbackOptions(std::ostream& log, int keepAliveSeconds,
                              ConnectionLimits limits = {}) {
    ServerOptions options;
    options.listenAddress = "127.0.0.1";
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    options.port = 0;
    options.keepAliveSeconds = keepAliveSeconds;
    options.limits = limits;
    options.log = &log;
    return options;
}

} // namespace

TestServer::TestServer(const std::filesystem::path& dataDir, Clock clock, int keepAliveSeconds)
    : m_desk(dataDir, std::move(clock)),
      m_server(m_desk, loopbackOptions(m_log, keepAliveSeconds)) {
    // Binding happens here and not in the new thread, so a failure reaches the test as an
    // exception instead of ending the program.
    m_server.bind();
    m_thread = std::thread([this] { m_server.run(); });
}

TestServer::TestServer(const std::filesystem::path& dataDir, ConnectionLimits limits)
    : m_desk(dataDir, systemNow), m_server(m_desk, loopbackOptions(m_log, 10, limits)) {
    m_server.bind();
    m_thread = std::thread([this] { m_server.run(); });
}

TestServer::~TestServer() {
    stop();
}

void TestServer::addAgent(const std::string& name, const std::string& password) {
    m_desk.agents().setPassword(name, hashPassword(password));
}

void TestServer::stop() {
    m_server.stop();
    // False after the first join, so the destructor may stop a server that a test has already
    // stopped.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace helpdesk::test
