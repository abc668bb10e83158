#pragma once

// What a second start does before it ends at once: it asks the running copy to show itself, and
// waits for it at most kShowYourselfWaitMs. A running copy that does not answer in time, or is
// hung, leaves the second start to end as it would have anyway.

#include "toolkit/Types.h"

namespace app {

inline constexpr toolkit::UINT kShowYourselfWaitMs = 2000;

void askRunningCopyToShow();

} // namespace app
