/*
 * Reads a password line, hiding the typing when standard input is a terminal. The echo switch acts
 * on standard input itself, so the stream passed in should read from there too.
 */
#include "PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

namespace helpdesk {

namespace {

// Turns the terminal's echo off for its lifetime and puts the old settings back afterwards, also
// when reading throws.
class EchoOff {
public:
    EchoOff() : m_active(tcgetattr(STDIN_FILENO, &m_saved) == 0) {
        if (m_active) {
            termios quiet = m_saved;
            // Only the echo goes; line editing such as backspace keeps working.
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            // TCSAFLUSH also discards input typed before the prompt but not yet read.
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (m_active) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active;
};

std::optional<std::string> readLine(std::istream& in) {
    std::string line;
    // A last line without a line break still counts; only an input with nothing left gives
    // nullopt.
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

bool inputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> readPassword(std::istream& in, std::ostream& prompt,
                                        const std::string& text) {
    if (!inputIsTerminal()) {
        return readLine(in);
    }
    prompt << text << std::flush;
    std::optional<std::string> line;
    {
        EchoOff echoOff;
        line = readLine(in);
    }
    // The Enter key was not echoed either, so the line is ended here.
    prompt << "\n";
    return line;
}

} // namespace helpdesk
