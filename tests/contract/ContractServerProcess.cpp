/*
 * Runs the Python contract server as a child process and learns its two ports from the one line it
 * writes to a pipe. The constructor spawns it, reads and parses that line, then probes the plain
 * port. Each step that fails after the spawn asks exitText() for the child's fate, calls stop()
 * and throws, in that order, because a constructor that throws gets no destructor run. m_pid is
 * what ties the steps together: above zero, there is still a process group for stop() to end.
 */
#include "ContractServerProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ORVANEKF_PYTHON3
#error "ORVANEKF_PYTHON3 names the Python interpreter for the contract server; the build sets it"
#endif
#ifndef ORVANEKF_CONTRACT_SERVER
#error "ORVANEKF_CONTRACT_SERVER names contract_server.py; the build sets it"
#endif

namespace toolkit::test {

namespace {

// The server runs in a process group of its own, so that stopping the group also stops the
// interpreter behind a launcher script (a version manager's python3 shim, say).
void ownProcessGroup(gpointer) {
    // Runs in the child between fork and exec, so only async-signal-safe calls belong here. The
    // new group's id is the child's own pid, which is why stop() can signal -m_pid.
    setpgid(0, 0);
}

// Reads up to the first line break from `fd`, waiting at most until `deadline`; "" when the
// line did not come whole (the writer ended first, or the time ran out).
std::string firstLine(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string line;
    for (;;) {
        // Worked out anew in each round, so neither interrupted calls nor a line that trickles in
        // can stretch the deadline. The cast drops fractions: with 0.4 ms left it gives 0 and the
        // wait ends, and poll() is not handed a negative time-out, which would wait without end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return "";
        }
        pollfd wanted{fd, POLLIN, 0};
        const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return "";
        }
        char c = 0;
        // One byte at a time, each after its own poll(), so the read cannot block and nothing
        // behind the line break is taken.
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return "";
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

bool accepts(int port) {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

std::string exitText(pid_t pid) {
    int status = 0;
    // WNOHANG returns 0 at once for a child that still runs. A child that has ended is reaped
    // here, so its status can be read only once.
    if (waitpid(pid, &status, WNOHANG) != pid) {
        return "it is still running";
    }
    if (WIFEXITED(status)) {
        return "it exited with status " + std::to_string(WEXITSTATUS(status));
    }
    return "it was ended by signal " + std::to_string(WTERMSIG(status));
}

} // namespace

ContractServerProcess::ContractServerProcess() {
    gchar* argv[] = {const_cast<gchar*>(ORVANEKF_PYTHON3),
                     const_cast<gchar*>(ORVANEKF_CONTRACT_SERVER), nullptr};
    gint out = -1;
    GPid pid = 0;
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib would take the exit status itself and the waitpid()
    // calls here would find no child.
    if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                  &ownProcessGroup, nullptr, &pid, nullptr, &out, nullptr,
                                  &error)) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot start the contract server: " + message);
    }
    m_pid = pid;
    const std::string line =
        firstLine(out, std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs));
    close(out);
    std::istringstream ports(line);
    // An empty line, from a time-out or an early end, fails this extraction too, as does a line
    // with a single number.
    if (!(ports >> m_port >> m_tlsPort) || m_port <= 0 || m_tlsPort <= 0) {
        // Asked before stop(), whose SIGTERM would otherwise be what the status reports.
        const std::string why = exitText(m_pid);
        stop();
        throw std::runtime_error("the contract server gave no ports within " +
                                 std::to_string(kStartMs) + " ms (its first line: \"" + line +
                                 "\"); " + why);
    }
    if (!accepts(m_port)) {
        const std::string why = exitText(m_pid);
        stop();
        throw std::runtime_error("the contract server named port " + std::to_string(m_port) +
                                 " but takes no connection there; " + why);
    }
}

ContractServerProcess::~ContractServerProcess() {
    stop();
}

void ContractServerProcess::stop() {
    if (m_pid > 0) {
        // The negative pid addresses the whole group. The wait that follows has no time limit and
        // lasts until the child has ended.
        kill(-m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }
}

} // namespace toolkit::test
