#pragma once

// Work that must wait until the current D-Bus call has been answered: a host that calls
// Activate or a menu's Event waits for the reply, and the client's handler may open a window or
// a menu's own loop. The calls run from the main loop, in the order they were posted; those not
// yet run when the holder goes are dropped, and a call may destroy the holder.

#include "platform/gtk/SourceId.h"

#include <deque>
#include <functional>
#include <memory>

namespace platform::gtk {

class DeferredCalls {
public:
    DeferredCalls() = default;
    ~DeferredCalls();
    DeferredCalls(const DeferredCalls&) = delete;
    DeferredCalls& operator=(const DeferredCalls&) = delete;

    void post(std::function<void()> call);

private:
    static gboolean runAll(gpointer self);

    std::deque<std::function<void()>> m_calls;
    SourceId m_source;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::gtk
