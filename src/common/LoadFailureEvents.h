#pragma once

// The events a window gives its browser for its failed loads: NavigateError and
// NavigateComplete2 go to the window's FailedPage; every other event gets the answer a browser
// without an events object has (links load in place, no new window, no permission).

#include "FailedPage.h"
#include "toolkit/BrowserEvents.h"

namespace common {

class LoadFailureEvents : public toolkit::BrowserEvents {
public:
    explicit LoadFailureEvents(FailedPage& page) : m_page(page) {}

    bool BeforeNavigate2(const std::string&, bool) override { return true; }
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest&) override {
        return nullptr;
    }
    void NavigateError(const toolkit::LoadFailure& failure) override {
        m_page.NavigateError(failure);
    }
    void TitleChange(const std::string&) override {}
    void WindowClosing() override {}
    bool permissionRequested(const std::string&, toolkit::Permission) override { return false; }
    void NavigateComplete2(const std::string& url) override { m_page.NavigateComplete2(url); }

private:
    FailedPage& m_page;
};

} // namespace common
