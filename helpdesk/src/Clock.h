#pragma once

#include <cstdint>
#include <functional>

namespace helpdesk {

// Seconds since the Unix epoch. Tests hand in a clock of their own to expire sessions and login
// throttles without waiting.
using Clock = std::function<std::int64_t()>;

std::int64_t systemNow();

} // namespace helpdesk
