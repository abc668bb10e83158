/*
 * Runs the server from start to shutdown: it opens the data, binds the port, announces the
 * address, serves, and prints the totals. Standard output carries only the announcements, while
 * errors, the request log and the totals go to standard error.
 */
#include "ServeCommand.h"

#include "CommandLine.h"
#include "DemoAgent.h"
#include "HelpDesk.h"
#include "HelpDeskServer.h"
#include "Paths.h"
#include "SignalWatcher.h"

#include <iostream>

namespace helpdesk {

namespace {

std::string baseAddress(const std::string& host, int port, bool tls) {
    // A colon marks an IPv6 address, which needs brackets in a URL: ::1 is shown as [::1].
    const auto shownHost = host.find(':') == std::string::npos ? host : "[" + host + "]";
    return std::string(tls ? "https://" : "http://") + shownHost + ":" + std::to_string(port) +
           std::string(kBasePath);
}

} // namespace

int serve(const CommandLine& line) {
    // Comes before the desk and the server, because threads inherit the signal mask of the thread
    // that creates them.
    SignalWatcher signals;
    HelpDesk desk(line.dataDir);
    ServerOptions options;
    options.listenAddress = line.listenAddress;
    options.port = line.port;
    options.log = &std::cerr;
    options.tlsCert = line.tlsCert;
    options.tlsKey = line.tlsKey;
    HelpDeskServer server(desk, options);
    int port = 0;
    try {
        port = server.bind();
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    // Created only once the port is ours, so that the password is not shown by a start that
    // fails and then never again.
    if (const auto password = createDemoAgentIfNone(desk)) {
        std::cout << "demo agent: " << kDemoAgentName << " / " << *password << std::endl;
    }
    // The port printed is the one bind() returned, and std::endl flushes it before run() takes
    // over the thread.
    std::cout << "listening on " << baseAddress(line.listenAddress, port, !line.tlsCert.empty())
              << std::endl;

    // A SIGINT or SIGTERM that arrived during the startup above is blocked and stays pending, so
    // the watcher still receives it here.
    signals.start([&server] { server.stop(); });
    server.run();

    const auto stats = server.stats();
    std::cerr << "stats requests=" << stats.requests.requests
              << " connections=" << stats.connections
              << " bytes_received=" << stats.requests.bytesReceived
              << " bytes_sent=" << stats.requests.bytesSent << std::endl;
    return 0;
}

} // namespace helpdesk
