#include "TestBrowser.h"
#include "TestServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace helpdesk::test {
namespace {

// Owns both ends of a pipe. Either end can be closed early; it then becomes -1, so that the
// destructor does not close a number that may by then belong to another file.
class Pipe {
public:
    Pipe() {
        // Close-on-exec keeps these descriptors out of the child, while the copies that dup2 puts
        // on its standard streams stay open. Otherwise the child would hold the write end of its
        // own input and never see that input end.
        if (::pipe2(m_ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return m_ends[0]; }
    int writeEnd() const { return m_ends[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int end) {
        if (m_ends[end] >= 0) {
            ::close(m_ends[end]);
            m_ends[end] = -1;
        }
    }

    int m_ends[2] = {-1, -1};
};

// The server executable as a child process with its standard streams on pipes. A child still
// running at the end of a test is killed.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<std::string> argv{ORVANEKF_HELPDESK_EXECUTABLE};
        argv.insert(argv.end(), args.begin(), args.end());
        // posix_spawn wants an array of pointers ended by a null. They point into the strings of
        // argv, which must not be changed from here on.
        std::vector<char*> pointers;
        for (auto& arg : argv) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, m_in.readEnd(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_out.writeEnd(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_err.writeEnd(), STDERR_FILENO);
        const int result =
            posix_spawn(&m_pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0) {
            throw std::runtime_error("cannot start the server executable");
        }
        // The child has its own copies of these ends. If the parent kept the write ends open,
        // reading the output or the errors would never reach an end of file, even after the
        // child's exit.
        m_in.closeRead();
        m_out.closeWrite();
        m_err.closeWrite();
    }

    ~Child() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    // A child that refuses its arguments may end before it reads anything, and a write into a
    // pipe nobody reads any more raises SIGPIPE, which would end the whole test program. So the
    // signal is ignored for the write, and a closed pipe (EPIPE) is the child's answer, not a
    // failure: its status and output say what it did.
    void input(const std::string& text) {
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        if (::write(m_in.writeEnd(), text.data(), text.size()) < 0 && errno != EPIPE) {
            ADD_FAILURE() << "cannot write to the child";
        }
        ::sigaction(SIGPIPE, &previous, nullptr);
        m_in.closeWrite();
    }

    // The next line of standard output; empty when the output ends or nothing comes for a long
    // time (a hang, not a measurement).
    std::optional<std::string> line() {
        // Collects bytes until they hold a newline and keeps the rest for the next call: if one
        // read brings "a\nb", this call returns "a" and "b" stays in m_pending. A last line
        // without a newline is not returned.
        while (true) {
            if (const auto end = m_pending.find('\n'); end != std::string::npos) {
                auto text = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return text;
            }
            pollfd ready{m_out.readEnd(), POLLIN, 0};
            if (::poll(&ready, 1, 60'000) <= 0) {
                return std::nullopt;
            }
            char buffer[512];
            const auto n = ::read(m_out.readEnd(), buffer, sizeof buffer);
            if (n <= 0) {
                return std::nullopt;
            }
            m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    void signal(int number) { ::kill(m_pid, number); }

    // Waits for the end of the child; its exit status, or -1 when a signal ended it. A child that
    // hangs is killed after a minute, so that the test fails instead of hanging too.
    int wait() {
        int status = 0;
        // 600 tries, 100 ms apart, make the minute. After the kill the loop goes on, so that the
        // child is still reaped.
        for (int tries = 0; ::waitpid(m_pid, &status, WNOHANG) == 0; ++tries) {
            if (tries == 600) {
                ADD_FAILURE() << "the server did not end";
                ::kill(m_pid, SIGKILL);
            }
            ::usleep(100'000);
        }
        // The process number may be reused once the child is reaped; -1 stops the destructor from
        // killing a stranger.
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Everything written to standard error; call after wait().
    std::string errors() {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_err.readEnd(), buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    Pipe m_in;
    Pipe m_out;
    Pipe m_err;
    pid_t m_pid = -1;
    std::string m_pending;
};

// The whole line has to match. Otherwise the failure is recorded here with the line itself, and 0
// is returned.
int listeningPort(const std::optional<std::string>& line) {
    static const std::regex format(R"(^listening on http://127\.0\.0\.1:(\d+)/Lumrek/$)");
    std::smatch match;
    if (!line || !std::regex_match(*line, match, format)) {
        ADD_FAILURE() << "not the listening line: " << line.value_or("(none)");
        return 0;
    }
    return std::stoi(match[1].str());
}

TEST(ExecutableTest, FirstStartShowsTheDemoPasswordOnceAndSignalsStopTheServerCleanly) {
    TempDir dir;
    const auto data = (dir.path() / "data").string();
    std::string password;
    {
        Child server({"--port", "0", "--data", data});
        // On an empty data directory the demo line comes before the listening line, so the two
        // must be read in this order.
        const auto demo = server.line();
        static const std::regex format(R"(^demo agent: demo / ([A-Za-z0-9]{12})$)");
        std::smatch match;
        ASSERT_TRUE(demo && std::regex_match(*demo, match, format)) << demo.value_or("(none)");
        password = match[1].str();
        const auto port = listeningPort(server.line());

        // The browser's connection stays open, idle, while the server stops.
        TestBrowser browser(port);
        ASSERT_TRUE(browser.login("demo", password));
        server.signal(SIGTERM);
        EXPECT_EQ(server.wait(), 0);
        const auto errors = server.errors();
        EXPECT_NE(errors.find("POST /Lumrek/kflogin.asp 303 0 sent="), std::string::npos) << errors;
        // The login accounts for both requests, the form fetched and then posted, over one
        // connection kept open.
        EXPECT_TRUE(std::regex_search(
            errors,
            std::regex(R"(\nstats requests=2 connections=1 bytes_received=\d+ bytes_sent=\d+\n$)")))
            << errors;
        EXPECT_EQ(errors.find(password), std::string::npos);
    }
    // With the same data directory the first line is already the listening line: no second demo
    // agent is announced, and the first password must still work.
    Child again({"--port", "0", "--data", data});
    const auto port = listeningPort(again.line());
    TestBrowser browser(port);
    EXPECT_TRUE(browser.login("demo", password));
    again.signal(SIGINT);
    EXPECT_EQ(again.wait(), 0);
}

TEST(ExecutableTest, AddAgentReadsThePasswordFromStandardInput) {
    TempDir dir;
    const auto data = dir.path().string();
    // The rows run in order on one data directory, so the second bob changes the password set by
    // the first. Its "\r\n" must not become part of the password, as the login below shows.
    const struct {
        const char* name;
        const char* input;
        int status;
        const char* output;
    } runs[] = {
        {"bob", "first secret\n", 0, "agent bob added\n"},
        {"bob", "second secret\r\n", 0, "agent bob: password changed\n"},
        {"carol", "", 2, ""},
        {"carol", "   \n", 2, ""},
        {"with space", "secret\n", 2, ""},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.name) + " with " + ::testing::PrintToString(run.input));
        Child command({"--data", data, "add-agent", run.name});
        command.input(run.input);
        std::string output;
        while (const auto text = command.line()) {
            output += *text + "\n";
        }
        EXPECT_EQ(command.wait(), run.status);
        EXPECT_EQ(output, run.output);
    }

    // With an agent there, the first start makes no demo agent.
    Child server({"--port", "0", "--data", data});
    const auto port = listeningPort(server.line());
    TestBrowser browser(port);
    EXPECT_FALSE(browser.login("bob", "first secret"));
    EXPECT_TRUE(browser.login("bob", "second secret"));
    EXPECT_FALSE(browser.login("carol", ""));
}

TEST(ExecutableTest, APortInUseEndsTheStartWithAnError) {
    TempDir dir;
    TempDir otherDir;
    TestServer running(dir.path());
    // A data directory of its own leaves the port as the one thing in conflict.
    Child server({"--port", std::to_string(running.port()), "--data", otherDir.path().string()});
    EXPECT_EQ(server.wait(), 1);
    EXPECT_NE(server.errors().find("cannot listen"), std::string::npos);
}

} // namespace
} // namespace helpdesk::test
