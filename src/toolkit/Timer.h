#pragma once

// A timer of a form: while Enabled, its event runs every Interval milliseconds, through the
// form's message loop (WM_TIMER in the form's procedure slot). An Interval is the least time
// between two events, not an exact period.

#include "Control.h"

#include <functional>

namespace toolkit {

class Timer : public Control {
public:
    Timer(Form& owner, UINT intervalMs, bool enabledAtLoad, std::function<void()> onTimer);

    UINT interval() const { return m_interval; }
    bool enabled() const { return m_enabled; }
    // Switching on a timer that runs already leaves its count alone: the next event comes when
    // it would have come anyway.
    void setEnabled(bool enabled);

private:
    void create(NativeWindow& window) override;
    void destroy() override;
    bool dispatch(UINT msg, WPARAM wParam, LPARAM lParam) override;

    UINT m_interval;
    bool m_enabledAtLoad;
    bool m_enabled = false;
    std::function<void()> m_onTimer;
    NativeWindow* m_window = nullptr;
};

} // namespace toolkit
