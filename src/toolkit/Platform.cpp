#include "Platform.h"

#include <cstdlib>

namespace toolkit {

namespace {
Platform* g_platform = nullptr;
} // namespace

void installPlatform(Platform* platform) {
    g_platform = platform;
}

Platform& platform() {
    if (!g_platform) {
        // Only a programming error gets here: the entry point installs the platform first.
        std::abort();
    }
    return *g_platform;
}

} // namespace toolkit
