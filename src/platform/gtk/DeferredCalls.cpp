#include "platform/gtk/DeferredCalls.h"

namespace platform::gtk {

DeferredCalls::~DeferredCalls() {
    *m_alive = false;
}

void DeferredCalls::post(std::function<void()> call) {
    m_calls.push_back(std::move(call));
    if (!m_source) {
        // The default priority is the one GDBus dispatches incoming calls at, so a call that
        // arrives after this one was answered finds the posted work done.
        m_source =
            SourceId(g_idle_add_full(G_PRIORITY_DEFAULT, &DeferredCalls::runAll, this, nullptr));
    }
}

gboolean DeferredCalls::runAll(gpointer self) {
    auto* calls = static_cast<DeferredCalls*>(self);
    calls->m_source.release();
    const std::shared_ptr<bool> alive = calls->m_alive;
    while (*alive && !calls->m_calls.empty()) {
        const std::function<void()> call = std::move(calls->m_calls.front());
        calls->m_calls.pop_front();
        call();
    }
    return G_SOURCE_REMOVE;
}

} // namespace platform::gtk
