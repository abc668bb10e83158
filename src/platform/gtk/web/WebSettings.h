#pragma once

// The settings every web view of the client starts with: WebKit's defaults, except where a
// default costs memory that the help desk's pages never use (see the .cpp for each choice).

#include "platform/gtk/GObjectPtr.h"

#include <webkit2/webkit2.h>

namespace platform::gtk {

GObjectPtr<WebKitSettings> makeWebSettings();

} // namespace platform::gtk
