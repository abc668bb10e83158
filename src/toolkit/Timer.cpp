/*
 * Maps an on/off state to a native window timer keyed by id(). create() applies the load-time
 * state, dispatch() turns matching WM_TIMER messages into the callback, and destroy() stops a
 * running timer.
 */
#include "Timer.h"

namespace toolkit {

Timer::Timer(Form& owner, UINT intervalMs, bool enabledAtLoad, std::function<void()> onTimer)
    : Control(owner), m_interval(intervalMs), m_enabledAtLoad(enabledAtLoad),
      m_onTimer(std::move(onTimer)) {}

void Timer::create(NativeWindow& window) {
    m_window = &window;
    // setEnabled() returns early when nothing changes, so the state must start as off for the
    // native timer to be set.
    m_enabled = false;
    setEnabled(m_enabledAtLoad);
}

void Timer::destroy() {
    if (m_enabled && m_window) {
        m_window->killTimer(id());
    }
    m_enabled = false;
    m_window = nullptr;
}

void Timer::setEnabled(bool enabled) {
    NativeWindow& window = m_window ? *m_window : ownerWindow();
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (enabled) {
        window.setTimer(id(), m_interval);
    } else {
        window.killTimer(id());
    }
}

bool Timer::dispatch(UINT msg, WPARAM wParam, LPARAM) {
    if (msg != WM_TIMER || wParam != id()) {
        return false;
    }
    // A tick that was already queued when the timer was switched off is not an event.
    if (m_enabled && m_onTimer) {
        m_onTimer();
    }
    // A dropped tick still counts as handled.
    return true;
}

} // namespace toolkit
