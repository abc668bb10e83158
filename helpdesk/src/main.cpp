/*
 * Turns the program's arguments into one command, runs it and makes the outcome the exit status: 2
 * with the usage text when the arguments are refused, 1 for other standard exceptions.
 */
#include "AddAgentCommand.h"
#include "CommandLine.h"
#include "ServeCommand.h"

#include <iostream>

int main(int argc, char** argv) {
    using helpdesk::CommandLine;
    try {
        const auto line =
            helpdesk::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
        switch (line.command) {
        case CommandLine::Command::Help:
            std::cout << helpdesk::usageText();
            return 0;
        case CommandLine::Command::AddAgent:
            return helpdesk::addAgent(line, std::cin, std::cout, std::cerr);
        case CommandLine::Command::Serve:
            return helpdesk::serve(line);
        }
    } catch (const helpdesk::UsageError& error) {
        std::cerr << error.what() << "\n" << helpdesk::usageText();
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return 1;
    }
    // Reached only if the command matches no case above, since each case returns.
    return 1;
}
