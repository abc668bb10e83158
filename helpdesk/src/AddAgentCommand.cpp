/*
 * Adds an agent or changes a password from the command line. The name is checked first, then the
 * password is read and checked, and at a terminal it is asked for a second time. Bad input ends
 * with status 2 before the data directory is opened, so nothing is stored for it.
 */
#include "AddAgentCommand.h"

#include "CommandLine.h"
#include "FormInput.h"
#include "HelpDesk.h"
#include "PasswordHasher.h"
#include "PasswordPrompt.h"

#include <sodium.h>

namespace helpdesk {

namespace {

// Wipes the password from memory when it goes out of use.
class SecretText {
public:
    explicit SecretText(std::string text) : m_text(std::move(text)) {}
    ~SecretText() { sodium_memzero(m_text.data(), m_text.size()); }
    // Not copyable, so that this class does not spread further copies of the text it has to wipe.
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& get() const { return m_text; }

private:
    std::string m_text;
};

// A space is refused here on top of the shared name rule.
bool isAcceptableName(const std::string& name) {
    return checkField(name, kNameRule) == FieldProblem::None && name.find(' ') == std::string::npos;
}

} // namespace

int addAgent(const CommandLine& line, std::istream& in, std::ostream& out, std::ostream& err) {
    if (!isAcceptableName(line.agentName)) {
        err << "agent names are 1 to " << kNameLimit
            << " characters, without spaces or control characters\n";
        return 2;
    }
    auto first = readPassword(in, err, "password for " + line.agentName + ": ");
    if (!first) {
        err << "no password given on standard input\n";
        return 2;
    }
    const SecretText password(std::move(*first));
    if (checkField(password.get(), kPasswordRule) != FieldProblem::None) {
        err << "passwords are 1 to " << kPasswordLimit
            << " characters, not blank, without control characters\n";
        return 2;
    }
    // A password piped in is read just once. At a terminal a missing second entry counts as empty,
    // which cannot match the first, as that has already passed the password rule.
    if (inputIsTerminal()) {
        auto again = readPassword(in, err, "again: ");
        const SecretText repeated(again.value_or(""));
        if (repeated.get() != password.get()) {
            err << "the passwords differ\n";
            return 2;
        }
    }
    HelpDesk desk(line.dataDir);
    const auto change = desk.agents().setPassword(line.agentName, hashPassword(password.get()));
    out << "agent " << line.agentName
        << (change == AgentStore::Change::Added ? " added\n" : ": password changed\n");
    return 0;
}

} // namespace helpdesk
