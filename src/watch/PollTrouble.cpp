/*
 * Logs poll outcomes only when they flip the one flag that both methods share.
 */
#include "PollTrouble.h"

#include "toolkit/Platform.h"

namespace watch {

void PollTrouble::failed(const std::string& reason) {
    if (!m_failing) {
        m_failing = true;
        toolkit::platform().logEvent("poll failing (" + reason + ")");
    }
}

// The flag starts false, so an answer before any failure logs nothing.
void PollTrouble::answered(const std::string& reason) {
    if (m_failing) {
        m_failing = false;
        toolkit::platform().logEvent("poll answered again (" + reason + ")");
    }
}

} // namespace watch
