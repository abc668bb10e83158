/*
 * Tests parseCommandLine by itself, without running a command. Tables of argument lists are either
 * read into the expected fields or refused with UsageError. No arguments at all means serving with
 * the defaults.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

namespace helpdesk {
namespace {

using Command = CommandLine::Command;

TEST(CommandLineTest, ReadsOptionsAndCommands) {
    // Each row gives the expected fields, defaults included. Values may follow an option as the
    // next argument or after an equals sign. In the last row --help ends the reading: port 9
    // before it is kept, and the unknown --bogus after it raises no error.
    const struct {
        std::vector<std::string> args;
        Command command;
        std::string listen;
        int port;
        std::string data;
        std::string agent;
    } cases[] = {
        {{}, Command::Serve, "127.0.0.1", defaultPort(), "helpdesk-data", ""},
        {{"--port", "8088"}, Command::Serve, "127.0.0.1", 8088, "helpdesk-data", ""},
        {{"--port=0", "--listen=::1"}, Command::Serve, "::1", 0, "helpdesk-data", ""},
        {{"--data", "/tmp/d", "--listen", "0.0.0.0"},
         Command::Serve,
         "0.0.0.0",
         defaultPort(),
         "/tmp/d",
         ""},
        {{"add-agent", "bob"},
         Command::AddAgent,
         "127.0.0.1",
         defaultPort(),
         "helpdesk-data",
         "bob"},
        {{"add-agent", "bob", "--data", "d"},
         Command::AddAgent,
         "127.0.0.1",
         defaultPort(),
         "d",
         "bob"},
        {{"--port", "9", "--help", "--bogus"}, Command::Help, "127.0.0.1", 9, "helpdesk-data", ""},
    };
    const auto tls = parseCommandLine({"--tls-cert", "c.pem", "--tls-key=k.pem"});
    EXPECT_EQ(tls.tlsCert, "c.pem");
    EXPECT_EQ(tls.tlsKey, "k.pem");
    EXPECT_EQ(parseCommandLine({}).tlsCert, "");
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const auto line = parseCommandLine(row.args);
        EXPECT_EQ(line.command, row.command);
        EXPECT_EQ(line.listenAddress, row.listen);
        EXPECT_EQ(line.port, row.port);
        EXPECT_EQ(line.dataDir, row.data);
        EXPECT_EQ(line.agentName, row.agent);
    }
}

TEST(CommandLineTest, RefusesWhatItDoesNotUnderstand) {
    // 65536 is one more than the highest TCP port, and 80x shows that digits followed by other
    // text are no number. An empty value is refused like a missing one, and a TLS certificate or
    // key is refused without its partner.
    const std::vector<std::string> cases[] = {
        {"--port"},
        {"--port", "http"},
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "80x"},
        {"--port="},
        {"--listen="},
        {"--data", ""},
        {"--verbose"},
        {"serve"},
        {"add-agent"},
        {"add-agent", "a", "b"},
        {"--tls-cert", "c.pem"},
        {"--tls-key", "k.pem"},
        {"--tls-cert", ""},
        {"--tls-key"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        EXPECT_THROW(parseCommandLine(args), UsageError);
    }
}

} // namespace
} // namespace helpdesk
