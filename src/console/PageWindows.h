#pragma once

// The client's page windows: the ones the pages of the console, the login window and other page
// windows opened. A closed one is dropped when the next one opens, never from inside its own
// event; all of them go when the client ends.

#include "toolkit/BrowserEvents.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace console {

class PageWindow;
class PagePermissions;

class PageWindows {
public:
    explicit PageWindows(const PagePermissions& permissions);
    ~PageWindows();
    PageWindows(const PageWindows&) = delete;
    PageWindows& operator=(const PageWindows&) = delete;

    // Opens a page window of the request's size and gives its browser, not navigated yet, for
    // the platform to load the request into (NewWindow3's answer).
    toolkit::NativeBrowser* open(const toolkit::NewWindowRequest& request);
    // The windows that are open now, eldest first.
    std::vector<PageWindow*> openWindows() const;

private:
    const PagePermissions& m_permissions;
    std::vector<std::unique_ptr<PageWindow>> m_windows;
};

} // namespace console
