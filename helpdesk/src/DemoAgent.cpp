/*
 * Gives a help desk with no agents a first one, returning the clear password while passing on only
 * its hash to be stored.
 */
#include "DemoAgent.h"

#include "HelpDesk.h"
#include "PasswordHasher.h"
#include "Tokens.h"

namespace helpdesk {

namespace {

constexpr std::size_t kDemoPasswordLength = 12;

} // namespace

std::optional<std::string> createDemoAgentIfNone(HelpDesk& desk) {
    if (desk.agents().count() > 0) {
        return std::nullopt;
    }
    auto password = randomPassword(kDemoPasswordLength);
    desk.agents().setPassword(kDemoAgentName, hashPassword(password));
    return password;
}

} // namespace helpdesk
