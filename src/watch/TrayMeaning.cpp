/*
 * Picks the tray's wording by duty state first, blinking second.
 */
#include "TrayMeaning.h"

namespace watch {

std::string trayMeaning(DutyState state, bool blinking) {
    switch (state) {
    case DutyState::SignedOut:
        return kMeaningSignedOut;
    case DutyState::OutOfContact:
        return kMeaningOutOfContact;
    case DutyState::None:
    case DutyState::OnDuty:
        break;
    }
    // None shares this path with OnDuty, so blinking counts before the first login too.
    return blinking ? kMeaningVisitor : kMeaningNormal;
}

} // namespace watch
