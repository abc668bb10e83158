#pragma once

// A main-loop source by its id, removed when the holder goes. Removing a source from inside its
// own callback is allowed; GLib finishes the dispatch and then drops it.

#include <glib.h>

namespace platform::gtk {

class SourceId {
public:
    SourceId() = default;
    explicit SourceId(guint id) : m_id(id) {}
    ~SourceId() { reset(); }
    SourceId(SourceId&& other) noexcept : m_id(other.release()) {}
    SourceId& operator=(SourceId&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;

    explicit operator bool() const { return m_id != 0; }
    void reset(guint id = 0) {
        if (m_id != 0) {
            g_source_remove(m_id);
        }
        m_id = id;
    }
    // Forgets the source without removing it: for a callback that is about to return
    // G_SOURCE_REMOVE itself.
    guint release() {
        const guint id = m_id;
        m_id = 0;
        return id;
    }

private:
    guint m_id = 0;
};

} // namespace platform::gtk
