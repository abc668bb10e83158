#pragma once

// Where a link the agent clicked goes. The help desk's own pages stay in the client's windows,
// where the session is; another site's pages go to the agent's own browser, and a mail address
// to the mail program, so that a visitor's link never replaces the console's page; what no
// program of the desktop should be handed from a page (a file, a share, a registered handler)
// opens nowhere. Links are a visitor's input: they reach the desktop's program as one argument
// of the system's call, never through a shell.

#include <string>
#include <string_view>

namespace console {

enum class LinkRoute {
    Inside,  // the browser goes on: in place, or in a page window of the client's own
    Desktop, // the desktop's program for it (ShellExecuteA "open"); the browser stays
    Refused, // nowhere; one line in the support log says what was refused
};

LinkRoute routeLink(std::string_view url, bool newWindow);

// The address as the support log may show it: without its query and fragment, which may hold a
// visitor's data, and only the scheme of an address that is no location (javascript:, data:).
std::string linkForLog(std::string_view url);

// Does what the route says; true when the browser should go on (BeforeNavigate2's answer).
bool followLink(const std::string& url, bool newWindow);

} // namespace console
