/*
 * Reads the system clock as whole seconds, dropping any fraction.
 */
#include "Clock.h"

#include <chrono>

namespace helpdesk {

std::int64_t systemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace helpdesk
