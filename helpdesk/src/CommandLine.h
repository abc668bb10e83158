#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace helpdesk {

struct CommandLine {
    enum class Command { Serve, AddAgent, Help };

    Command command = Command::Serve;
    std::string listenAddress = "127.0.0.1";
    int port = 0;
    std::filesystem::path dataDir = "helpdesk-data";
    std::string agentName;
    // HTTPS with this certificate and key (PEM files); both or neither.
    std::string tlsCert;
    std::string tlsKey;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The port the client is built to reach.
int defaultPort();

// Parses the arguments after the program name; throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

} // namespace helpdesk
