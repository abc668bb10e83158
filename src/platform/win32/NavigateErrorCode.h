#pragma once

// What the WebBrowser control's NavigateError reports, in the client's words: its status code
// is either the HTTP status of an error answer (400 and up) or one of the download failures of
// the control's engine (INET_E_*, and some of WinINet's own codes where it passes them on).

#include "toolkit/BrowserEvents.h"

#include <string>

namespace platform::win32 {

toolkit::LoadFailure loadFailureOf(const std::string& url, long statusCode);

} // namespace platform::win32
