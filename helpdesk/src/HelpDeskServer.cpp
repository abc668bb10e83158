#include "HelpDeskServer.h"

#include "HelpDesk.h"
#include "Pages.h"
#include "Paths.h"
#include "Responses.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <stdexcept>
#include <sys/socket.h>

namespace helpdesk {

namespace {

constexpr auto kStopPollInterval = std::chrono::milliseconds(20);

// cpp-httplib's default socket options set SO_REUSEPORT, with which a second server on the same
// port binds without complaint and takes a share of the connections. SO_REUSEADDR alone still
// allows a restart while old connections linger in TIME_WAIT.
void listenSocketOptions(int socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

std::unique_ptr<httplib::Server> makeServer(const ServerOptions& options) {
    if (options.tlsCert.empty() && options.tlsKey.empty()) {
        return std::make_unique<httplib::Server>();
    }
    return std::make_unique<httplib::SSLServer>(options.tlsCert.c_str(), options.tlsKey.c_str());
}

} // namespace

HelpDeskServer::HelpDeskServer(HelpDesk& desk, ServerOptions options)
    : m_options(std::move(options)), m_guard(m_tracker, m_options.limits), m_log(m_options.log),
      m_agentRoutes(desk), m_visitorRoutes(desk), m_ownServer(makeServer(m_options)),
      m_server(*m_ownServer) {
    // A browser that goes away in the middle of an answer would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);
    configure();
}

HelpDeskServer::~HelpDeskServer() {
    stop();
}

void HelpDeskServer::configure() {
    m_server.new_task_queue = [this] { return m_tracker.makeTaskQueue(m_options.threads); };
    m_server.set_socket_options(listenSocketOptions);
    m_server.set_keep_alive_timeout(m_options.keepAliveSeconds);
    // One connection should carry the client's polls for as long as it runs.
    m_server.set_keep_alive_max_count(1'000'000);
    m_server.set_payload_max_length(kBodyLimit);
    m_server.set_read_timeout(m_options.readTimeoutSeconds);
    m_server.set_write_timeout(m_options.writeTimeoutSeconds);

    m_server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        m_tracker.requestStarted(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        m_log.record(request, response, ConnectionTracker::currentConnection());
        m_tracker.requestFinished();
    });
    // Every refusal without a page of its own gets the plain error page. A refusal that names
    // its content type has its own, empty as it may be: the poll's 401 stays empty.
    m_server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty() || response.has_header("Content-Type")) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            sendHtml(response, errorPage(response.status), response.status);
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& exception) {
                std::cerr << "error in " << request.method << " " << loggedTarget(request.target)
                          << ": " << exception.what() << "\n";
            } catch (...) {
                std::cerr << "error in " << request.method << " " << loggedTarget(request.target)
                          << "\n";
            }
            response.status = 500;
            response.body.clear();
        });

    const auto toLogin = [](const httplib::Request&, httplib::Response& response) {
        redirectTo(response, kLoginPage);
    };
    m_server.Get("/Lumrek/?", toLogin);
    m_agentRoutes.install(m_server);
    m_visitorRoutes.install(m_server);
}

int HelpDeskServer::bind() {
    if (!m_server.is_valid()) {
        throw std::runtime_error("cannot use the certificate " + m_options.tlsCert +
                                 " with the key " + m_options.tlsKey);
    }
    if (m_options.port == 0) {
        m_port = m_server.bind_to_any_port(m_options.listenAddress);
    } else if (m_server.bind_to_port(m_options.listenAddress, m_options.port)) {
        m_port = m_options.port;
    }
    if (m_port <= 0) {
        throw std::runtime_error("cannot listen on " + m_options.listenAddress + " port " +
                                 std::to_string(m_options.port));
    }
    return m_port;
}

void HelpDeskServer::run() {
    {
        std::lock_guard lock(m_stateMutex);
        if (m_stopRequested || m_state != State::Idle) {
            return;
        }
        m_state = State::Running;
    }
    m_guard.start(m_port);
    m_server.listen_after_bind();
    m_guard.stop();
    {
        std::lock_guard lock(m_stateMutex);
        m_state = State::Finished;
    }
    m_stateChanged.notify_all();
}

// cpp-httplib's stop() has an effect only once the accept loop runs, and may be called only once
// while it does. Connections between requests are then closed from here, again and again, until
// the workers are done: a keep-alive request may still slip in just before its socket is shut.
void HelpDeskServer::stop() {
    std::unique_lock lock(m_stateMutex);
    m_stopRequested = true;
    bool listenerClosed = false;
    while (m_state == State::Running) {
        lock.unlock();
        if (!listenerClosed && m_server.is_running()) {
            m_server.stop();
            listenerClosed = true;
        }
        if (listenerClosed) {
            m_tracker.closeIdle(m_port);
        }
        lock.lock();
        m_stateChanged.wait_for(lock, kStopPollInterval,
                                [this] { return m_state != State::Running; });
    }
}

ServerStats HelpDeskServer::stats() const {
    return {m_log.totals(), m_tracker.accepted(), m_guard.shutDown()};
}

} // namespace helpdesk
