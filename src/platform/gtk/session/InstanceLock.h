#pragma once

// The single-instance test: an exclusive flock on a lock file of the user's session, held until
// the process ends. The kernel drops the lock with the process however it ends, so a crashed
// copy never blocks the next start. A GApplication's uniqueness is not used: without a
// reachable session bus it silently lets two copies run.

#include <string>

namespace platform::gtk {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock on the first call; true when another process holds it. Later calls give
    // the first answer again.
    bool heldElsewhere();
    // What the first call found, without asking: this process holds the lock; another does.
    bool heldHere() const { return m_asked && m_fd >= 0 && !m_heldElsewhere; }
    bool knownHeldElsewhere() const { return m_asked && m_heldElsewhere; }

    // $XDG_RUNTIME_DIR/Orvanekf.lock, or /tmp/Orvanekf-UID.lock without a runtime folder.
    static std::string path();

private:
    int m_fd = -1;
    bool m_asked = false;
    bool m_heldElsewhere = false;
};

} // namespace platform::gtk
