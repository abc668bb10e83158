#pragma once

// The one web context of the process, shared by every browser, with its website data kept under
// $XDG_DATA_HOME/Orvanekf (~/.local/share/Orvanekf by default): cookies in an SQLite file, so a
// login outlives the process as it does in the Windows browser, plus WebKit's own storage and
// cache. The transfer control reads its cookies from here too.
//
// It is made on first use and kept until the process ends: WebKit's network process holds the
// cookie database open, and a second context on the same folders would fight it for the file.

#include <string>
#include <webkit2/webkit2.h>

namespace platform::gtk {

WebKitWebContext* sharedWebContext();
WebKitCookieManager* sharedCookieManager();

// The folder of the website data.
std::string webDataFolder();

} // namespace platform::gtk
