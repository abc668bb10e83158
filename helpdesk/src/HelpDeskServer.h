#pragma once

#include "AgentRoutes.h"
#include "ConnectionGuard.h"
#include "ConnectionTracker.h"
#include "RequestLog.h"
#include "VisitorRoutes.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace helpdesk {

class HelpDesk;

struct ServerOptions {
    std::string listenAddress = "127.0.0.1";
    // 0 picks a free port.
    int port = 0;
    // The client polls about every three seconds over one connection; the connection must outlive
    // the pause between two polls.
    int keepAliveSeconds = 10;
    // A worker serves one connection at a time, idle keep-alive ones included, and two embedded
    // browsers keep several connections each.
    std::size_t threads = 32;
    // Each single wait for a request's next bytes, and for the client to take the answer's.
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    ConnectionLimits limits;
    // Where the request log goes; null for none.
    std::ostream* log = nullptr;
    // PEM files of the certificate (with its chain) and its private key: HTTPS when both are
    // given, plain HTTP when neither is.
    std::string tlsCert;
    std::string tlsKey;
};

struct ServerStats {
    RequestTotals requests;
    std::uint64_t connections = 0;
    // Connections shut down for going over a limit of ConnectionLimits.
    std::uint64_t shutDown = 0;
};

// The web front of the help desk on cpp-httplib: routes, limits, error pages and the request log.
class HelpDeskServer {
public:
    // Request bodies above this size are refused with 413 before they are read.
    static constexpr std::size_t kBodyLimit = 8192;

    HelpDeskServer(HelpDesk& desk, ServerOptions options);
    ~HelpDeskServer();
    HelpDeskServer(const HelpDeskServer&) = delete;
    HelpDeskServer& operator=(const HelpDeskServer&) = delete;

    // Opens the listening socket, so that connections queue up from here on; returns the port.
    // Throws when the address cannot be bound, for instance because another server has it, and
    // when the certificate or its key cannot be read.
    int bind();
    // Serves until stop(); call after bind(), on a thread of its own if needed.
    void run();
    // Ends run() and waits for it; callable from any thread, before run() too.
    void stop();

    int port() const { return m_port; }
    ServerStats stats() const;

private:
    enum class State { Idle, Running, Finished };

    void configure();

    ServerOptions m_options;
    ConnectionTracker m_tracker;
    ConnectionGuard m_guard;
    RequestLog m_log;
    AgentRoutes m_agentRoutes;
    VisitorRoutes m_visitorRoutes;
    // cpp-httplib's server, or its HTTPS server for a certificate.
    std::unique_ptr<httplib::Server> m_ownServer;
    httplib::Server& m_server;
    int m_port = -1;

    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    State m_state = State::Idle;
    bool m_stopRequested = false;
};

} // namespace helpdesk
