#pragma once

// The settings every web view of the client starts with: what the help desk's pages need and
// nothing that only costs memory or CPU (see the .cpp for each choice and why).

#include "GObjectPtr.h"

#include <webkit2/webkit2.h>

namespace platform::gtk {

GObjectPtr<WebKitSettings> makeWebSettings();

} // namespace platform::gtk
