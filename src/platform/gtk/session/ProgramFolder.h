#pragma once

// The folder of the running executable, where the client keeps the files it reads (its icons,
// its chime, the web process extension): through /proc/self/exe, which names the target of the
// link the packages put on the PATH. The current folder when the kernel does not say.

#include <string>

namespace platform::gtk {

std::string programFolder();

} // namespace platform::gtk
