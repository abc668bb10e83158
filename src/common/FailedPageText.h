#pragma once

// What the client says about a page that could not load: the page of its own that a window
// shows in its place, in Chinese (the language of the captions) and in English, and the line
// for the support log. Both name the host and the reason in words; neither offers a way past a
// certificate that is not trusted, and neither holds the address's query, which may carry what
// the help desk put there for the agent alone.

#include "toolkit/BrowserEvents.h"

#include <string>

namespace common {

// The page's title, which the login watch copies into the login window's caption.
inline constexpr const char* kFailedPageTitle = "无法打开页面 - Page not available";

// The host of an address, with its port where the address gives one ("" when it names none).
std::string hostOf(const std::string& url);
// The address without its query and fragment.
std::string withoutQuery(const std::string& url);

// The page a window shows for the failure; retrySeconds is how often it tries again.
std::string failedPageHtml(const toolkit::LoadFailure& failure, int retrySeconds);
// The line for the support log.
std::string failedPageLogLine(const toolkit::LoadFailure& failure, int retrySeconds);

} // namespace common
