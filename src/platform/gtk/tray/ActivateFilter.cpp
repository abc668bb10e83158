/*
 * Decides each call from one remembered time; a clock value behind that time passes as a fresh
 * call.
 */
#include "platform/gtk/tray/ActivateFilter.h"

namespace platform::gtk {

bool ActivateFilter::accept(std::int64_t nowMicros, std::int64_t doubleClickMicros) {
    if (m_last && nowMicros >= *m_last && nowMicros - *m_last <= doubleClickMicros) {
        m_last.reset();
        return false;
    }
    m_last = nowMicros;
    return true;
}

} // namespace platform::gtk
