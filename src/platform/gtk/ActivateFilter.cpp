/*
 * Turns away a repeat that comes within m_window microseconds of the last accepted call.
 */
#include "ActivateFilter.h"

namespace platform::gtk {

bool ActivateFilter::accept(std::int64_t nowMicros) {
    if (m_last && nowMicros >= *m_last && nowMicros - *m_last <= m_window) {
        // Forgets the accepted call, so a third quick one passes.
        m_last.reset();
        return false;
    }
    m_last = nowMicros;
    return true;
}

} // namespace platform::gtk
