/*
 * Filters finished polls by status and final address, reducing a rejected answer to length 0.
 */
#include "HelpDeskAnswer.h"

#include "DutyWatch.h"
#include "common/SiteOrigin.h"

namespace watch {

bool fromHelpDesk(const toolkit::TransferOutcome& outcome) {
    if (outcome.failed()) {
        return false;
    }
    return common::isHelpDeskSite(outcome.url);
}

std::size_t alertLength(const toolkit::TransferOutcome& outcome, std::size_t bodyLength) {
    const bool answered = outcome.status >= 200 && outcome.status <= 299;
    // A login page answering 200 from the same site is stopped only by signedOutAnswer.
    return answered && fromHelpDesk(outcome) && !signedOutAnswer(outcome) ? bodyLength : 0;
}

} // namespace watch
