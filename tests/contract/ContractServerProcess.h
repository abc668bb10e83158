#pragma once

// tests/contract/contract_server.py as a child process of a GTK test, for the contract suite's
// harness and for the GTK platform's own tests.
//
// The server prints its two ports, plain and TLS, on one line once both listen, and then closes
// its standard output. The constructor waits for that whole line, for at most kStartMs, and
// checks that the plain port takes a connection before it returns: a server that could not
// start, or that died on the way, throws std::runtime_error with what happened, so that a test
// fails on that instead of on an empty transfer. The destructor stops the server's process
// group. Made and destroyed on the test's own thread.

#include <string>
#include <sys/types.h>

namespace toolkit::test {

class ContractServerProcess {
public:
    // Python's start and the throw-away certificate take well under a second on an idle
    // machine; this allows for one that is loaded with parallel builds and tests.
    static constexpr int kStartMs = 60000;

    ContractServerProcess();
    ~ContractServerProcess();
    ContractServerProcess(const ContractServerProcess&) = delete;
    ContractServerProcess& operator=(const ContractServerProcess&) = delete;

    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }

private:
    void stop();

    pid_t m_pid = 0;
    int m_port = 0;
    int m_tlsPort = 0;
};

} // namespace toolkit::test
