#include "platform/gtk/session/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::gtk {

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

std::string InstanceLock::path() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        return std::string(runtime) + "/Orvanekf.lock";
    }
    return "/tmp/Orvanekf-" + std::to_string(getuid()) + ".lock";
}

bool InstanceLock::heldElsewhere() {
    if (m_asked) {
        return m_heldElsewhere;
    }
    m_asked = true;
    // O_NOFOLLOW: in the shared /tmp a link planted by another user must not be followed.
    m_fd = open(path().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        // Without a lock file there is no way to tell; starting is better than refusing.
        return m_heldElsewhere = false;
    }
    int result;
    do {
        result = flock(m_fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    m_heldElsewhere = result != 0 && errno == EWOULDBLOCK;
    return m_heldElsewhere;
}

} // namespace platform::gtk
