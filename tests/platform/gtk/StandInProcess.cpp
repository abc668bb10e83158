/*
 * Runs a Python script as a child process and talks to it in lines over its standard input and
 * output, while the harness keeps the platform's main loop turning. Bytes from the child gather in
 * m_partial, finished lines move to m_lines, and m_next marks where the next wait begins, so
 * waitFor() and ask() consume the same sequence in order. The constructor returns once the child
 * has written a line starting with "ready"; the destructor asks it to quit and kills it if it
 * stays.
 */
#include "StandInProcess.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <glib.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::gtk::test {

StandInProcess::StandInProcess(toolkit::test::ContractHarness& harness, const char* script,
                               const std::vector<std::string>& arguments)
    : m_harness(harness) {
    // Debian's own interpreter: it has gi.
    std::vector<gchar*> argv = {const_cast<gchar*>("/usr/bin/python3"), const_cast<gchar*>(script)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<gchar*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    GPid pid = 0;
    // The flag leaves the ended child for the destructor's waitpid() to collect; GLib would
    // otherwise reap it itself.
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                  nullptr, &pid, &m_in, &m_out, nullptr, nullptr)) {
        throw std::runtime_error(std::string("cannot start ") + script);
    }
    m_pid = pid;
    // read() is called from inside the main loop's waits, so an empty pipe has to return at once
    // instead of blocking.
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    if (waitFor("ready", 10000).empty()) {
        throw std::runtime_error(std::string(script) + " did not start");
    }
}

StandInProcess::~StandInProcess() {
    send("quit");
    close(m_in);
    // Up to 100 turns of 10 ms, about a second. The loop is pumped meanwhile so that the child's
    // last calls to the platform can still be answered.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            break;
        }
        m_harness.pump(10);
    }
    if (m_pid != 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_out);
}

void StandInProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    const ssize_t written = write(m_in, text.data(), text.size());
    (void)written; // a host that is gone shows as a missing answer
}

void StandInProcess::read() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        m_partial.append(buffer, static_cast<std::size_t>(n));
    }
    // Text after the last line break stays for the next read: "reply 1\nrep" gives one line and
    // keeps "rep".
    for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
        m_lines.push_back(m_partial.substr(0, end));
        m_partial.erase(0, end + 1);
    }
}

std::string StandInProcess::waitFor(const std::string& prefix, int timeoutMs) {
    std::string found;
    // pumpUntil asks once more after the loop: a line found already is not passed by again.
    m_harness.pumpUntil(
        [&] {
            if (!found.empty()) {
                return true;
            }
            read();
            // Lines before the match are passed over for good, since m_next moves beyond the found
            // one.
            for (std::size_t i = m_next; i < m_lines.size(); ++i) {
                if (m_lines[i].starts_with(prefix)) {
                    found = m_lines[i];
                    m_next = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string StandInProcess::ask(const std::string& command) {
    send(command);
    std::string answer;
    m_harness.pumpUntil(
        [&] {
            if (!answer.empty()) {
                return true;
            }
            read();
            for (std::size_t i = m_next; i < m_lines.size(); ++i) {
                if (m_lines[i].starts_with("reply ") || m_lines[i].starts_with("error ")) {
                    answer = m_lines[i];
                    m_next = i + 1;
                    return true;
                }
            }
            return false;
        },
        8000);
    return answer;
}

// Looks at lines already read, those waited past included; it does not read by itself.
std::size_t StandInProcess::count(const std::string& prefix) const {
    return static_cast<std::size_t>(
        std::count_if(m_lines.begin(), m_lines.end(),
                      [&](const std::string& l) { return l.starts_with(prefix); }));
}

} // namespace platform::gtk::test
