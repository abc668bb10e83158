#pragma once

// A stand-in for a part of the desktop in a process of its own, on the test session's bus, which
// the test drives line by line while the platform's main loop runs, so that the client's side
// answers the stand-in's calls: tests/support/sni_host.py (a StatusNotifierWatcher and host),
// tests/support/notification_server.py (a notification server), or tests/support/connect_proxy.py
// (an HTTP proxy with a hung help desk behind it).

#include "ContractHarness.h"

#include <string>
#include <vector>

namespace platform::gtk::test {

class StandInProcess {
public:
    static constexpr const char* kSniHost = ORVANEKF_SNI_HOST;
    static constexpr const char* kNotificationServer = ORVANEKF_NOTIFICATION_SERVER;
    static constexpr const char* kConnectProxy = ORVANEKF_CONNECT_PROXY;

    // `arguments`: the script's command line after its name.
    explicit StandInProcess(toolkit::test::ContractHarness& harness, const char* script = kSniHost,
                            const std::vector<std::string>& arguments = {});
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    void send(const std::string& line);
    // The first line after the last one waited for that starts with `prefix`, "" when none
    // came within the time; the platform's main loop runs meanwhile.
    std::string waitFor(const std::string& prefix, int timeoutMs = 5000);
    // Sends a command and gives its answer: "reply JSON" or "error NAME".
    std::string ask(const std::string& command);
    // Every line so far that starts with `prefix`.
    std::size_t count(const std::string& prefix) const;
    // Reads what the host has written so far.
    void read();

private:
    toolkit::test::ContractHarness& m_harness;
    int m_pid = 0;
    int m_in = -1;
    int m_out = -1;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0; // the first line not yet waited past
};

} // namespace platform::gtk::test
