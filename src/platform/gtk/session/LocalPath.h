#pragma once

// Paths arrive in the client's home-platform form, the folder, "\" and the file name; this
// platform's separator is "/".

#include <algorithm>
#include <string>

namespace platform::gtk {

inline std::string localPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace platform::gtk
