#pragma once

// Which answers to a poll are the help desk's own word on what is waiting. A poll can end on a
// page that is not the help desk's at all: a hotel's or a guest network's sign-in page, or a
// proxy's block page, each answering 200 with a page of its own after a redirect. And the help
// desk's own error pages (a gateway's 502 or 503, a 404) are bodies that say nothing of
// visitors. Neither may ring.

#include "toolkit/Native.h"

#include <cstddef>

namespace watch {

// True when the answer came from the help desk's own site: the scheme, host and port of the
// base address, wherever its redirects went in between. A failed transfer has no answer.
bool fromHelpDesk(const toolkit::TransferOutcome& outcome);

// The length the alert rules are handed for an answer whose body is that long: the body's own
// for a 2xx answer of the help desk's own site that does not say the agent is signed out; 0 for
// every other answer, as for an empty one.
std::size_t alertLength(const toolkit::TransferOutcome& outcome, std::size_t bodyLength);

} // namespace watch
