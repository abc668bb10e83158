#include "LinkRoute.h"

#include "common/SiteOrigin.h"
#include "toolkit/Platform.h"

#include <algorithm>
#include <cctype>

namespace console {

namespace {

// The scheme in lower case, "" where the address has none a browser would take.
std::string schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return {};
    }
    std::string scheme;
    for (const char c : url.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        scheme += static_cast<char>(std::tolower(u));
    }
    return scheme;
}

} // namespace

LinkRoute routeLink(std::string_view url, bool newWindow) {
    const std::string scheme = schemeOf(url);
    if (scheme == "http" || scheme == "https") {
        if (common::isHelpDeskSite(url)) {
            return LinkRoute::Inside;
        }
        return common::originOf(url).empty() ? LinkRoute::Refused : LinkRoute::Desktop;
    }
    if (scheme == "mailto") {
        return LinkRoute::Desktop;
    }
    // A script link runs in the page that holds it, with no more than that page's scripts can
    // do already; the help desk's pages use them for their own buttons. A new window for one
    // would be an empty window of no site.
    if (scheme == "javascript") {
        return newWindow ? LinkRoute::Refused : LinkRoute::Inside;
    }
    // window.open("") opens an empty page that its opener fills in; it belongs to the opener.
    if (url.empty() || url == "about:blank") {
        return LinkRoute::Inside;
    }
    return LinkRoute::Refused;
}

std::string linkForLog(std::string_view url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) {
        return "an address without a scheme";
    }
    const std::string_view rest = url.substr(scheme.size() + 1);
    if (!rest.starts_with("//") && scheme != "file") {
        return scheme + ":";
    }
    std::string shown = scheme + ":" + std::string(rest.substr(0, rest.find_first_of("?#")));
    // Nothing that would break the log's one line.
    std::replace_if(
        shown.begin(), shown.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }, '?');
    return shown;
}

bool followLink(const std::string& url, bool newWindow) {
    switch (routeLink(url, newWindow)) {
    case LinkRoute::Inside:
        return true;
    case LinkRoute::Desktop: {
        toolkit::System& sys = toolkit::system();
        const toolkit::HINSTANCE result = sys.ShellExecuteA(
            0, "open", sys.toAnsi(url).c_str(), nullptr, nullptr, toolkit::SW_SHOWNORMAL);
        if (result <= toolkit::kShellExecuteSucceeded) {
            toolkit::platform().logEvent("the desktop opened no program for a link to " +
                                         linkForLog(url));
        }
        return false;
    }
    case LinkRoute::Refused:
        toolkit::platform().logEvent("refused to open a link to " + linkForLog(url));
        return false;
    }
    return false;
}

} // namespace console
