// The command-line power switch on arbitrary command lines: an action is found exactly when an
// action word occurs, the first word of the table wins whatever comes before it in the line, and
// at most one modifier is added, "forceifhung" before "force".

#include "Check.h"
#include "power/PowerActions.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace power::test {
namespace {

bool holds(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

using fuzz::check;

} // namespace
} // namespace power::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace power::test;
    const std::string_view arguments(reinterpret_cast<const char*>(data), size);
    const power::Action action = power::parseAction(arguments);

    struct Word {
        std::string_view text;
        toolkit::UINT flag;
    };
    constexpr std::array kTable{
        Word{"shutdown", toolkit::EWX_SHUTDOWN}, Word{"poweroff", toolkit::EWX_POWEROFF},
        Word{"reboot", toolkit::EWX_REBOOT}, Word{"logoff", toolkit::EWX_LOGOFF}};
    toolkit::UINT expected = 0;
    bool found = false;
    for (const Word& word : kTable) {
        if (holds(arguments, word.text)) {
            expected = word.flag;
            found = true;
            break;
        }
    }
    if (holds(arguments, "forceifhung")) {
        expected |= toolkit::EWX_FORCEIFHUNG;
    } else if (holds(arguments, "force")) {
        expected |= toolkit::EWX_FORCE;
    }
    check(action.found == found);
    check(action.flags == expected);
    // Never both modifiers, and nothing outside the action's and the modifiers' bits.
    check((action.flags & (toolkit::EWX_FORCE | toolkit::EWX_FORCEIFHUNG)) !=
          (toolkit::EWX_FORCE | toolkit::EWX_FORCEIFHUNG));
    check((action.flags & ~toolkit::UINT{0x1F}) == 0);
    return 0;
}
