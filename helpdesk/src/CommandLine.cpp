/*
 * Turns the program's arguments into a CommandLine, throwing UsageError at the first one it cannot
 * accept. Options may stand before or after the command words, because the words are only
 * collected in the loop and judged when it is over. A help option returns at once, so whatever
 * follows it goes unread.
 */
#include "CommandLine.h"

#include <charconv>

namespace helpdesk {

namespace {

// from_chars() accepts no leading blank or plus sign and stops at the first character that is no
// digit, so "80x" fails on rest != end. "70000" parses but is out of range; "99999999999"
// overflows int and sets error. 0 passes.
int parsePort(const std::string& text) {
    int port = -1;
    const auto* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || rest != end || port < 0 || port > 65535) {
        throw UsageError("not a port number: " + text);
    }
    return port;
}

} // namespace

int defaultPort() {
    return ORVANEKF_HELPDESK_DEFAULT_PORT;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    line.port = defaultPort();
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::string value;
        bool hasValue = false;
        // Cut at the first equals sign only, so "--data=a=b" gives the option "--data" and the
        // value "a=b".
        if (option.rfind("--", 0) == 0) {
            if (const auto equals = option.find('='); equals != std::string::npos) {
                value = option.substr(equals + 1);
                option.resize(equals);
                hasValue = true;
            }
        }
        // Moves i past the value when it is an argument of its own, so an option calls this just
        // once. That argument is taken as it stands, even with a leading dash.
        const auto takeValue = [&] {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    throw UsageError(option + " needs a value");
                }
                value = args[++i];
            }
            return value;
        };
        if (option == "-h" || option == "--help") {
            line.command = CommandLine::Command::Help;
            return line;
        } else if (option == "--listen") {
            line.listenAddress = takeValue();
            if (line.listenAddress.empty()) {
                throw UsageError("--listen needs an address");
            }
        } else if (option == "--port") {
            line.port = parsePort(takeValue());
        } else if (option == "--data") {
            line.dataDir = takeValue();
            if (line.dataDir.empty()) {
                throw UsageError("--data needs a folder");
            }
        } else if (option == "--tls-cert" || option == "--tls-key") {
            std::string& file = option == "--tls-cert" ? line.tlsCert : line.tlsKey;
            file = takeValue();
            if (file.empty()) {
                throw UsageError(option + " needs a file");
            }
        } else if (option.rfind("-", 0) == 0) {
            // Comes after the known options, so that only what none of them matched ends here, a
            // lone "-" included.
            throw UsageError("unknown option: " + option);
        } else {
            words.push_back(option);
        }
    }
    // Checked after the loop, since the two options may come in either order.
    if (line.tlsCert.empty() != line.tlsKey.empty()) {
        throw UsageError("--tls-cert and --tls-key go together");
    }
    // Without words the command keeps its default, Serve.
    if (words.empty()) {
        return line;
    }
    if (words[0] != "add-agent") {
        throw UsageError("unknown command: " + words[0]);
    }
    if (words.size() != 2) {
        throw UsageError("add-agent takes one name");
    }
    line.command = CommandLine::Command::AddAgent;
    line.agentName = words[1];
    return line;
}

std::string usageText() {
    return "usage: orvanekf-helpdesk [--listen ADDRESS] [--port PORT] [--data DIR]\n"
           "                         [--tls-cert FILE --tls-key FILE]\n"
           "       orvanekf-helpdesk [--data DIR] add-agent NAME   (password on standard input)\n"
           "Serves the help desk under /Lumrek/ (default 127.0.0.1, port " +
           std::to_string(defaultPort()) +
           ", data in ./helpdesk-data).\n"
           "--port 0 picks a free port; the line \"listening on URL\" tells which.\n"
           "--tls-cert and --tls-key (PEM files) serve HTTPS instead of HTTP.\n";
}

} // namespace helpdesk
