#pragma once

// The events a window of the client's gives its browser: a failed load and a page shown go to
// the window's FailedPage, the browser keys and the zoom to its BrowserKeys; every other event
// gets the answer of a browser without an events object (links load in place, no new window,
// no permission).

#include "BrowserKeys.h"
#include "FailedPage.h"
#include "toolkit/BrowserEvents.h"

namespace common {

class PageEvents : public toolkit::BrowserEvents {
public:
    PageEvents(FailedPage& page, BrowserKeys& keys) : m_page(page), m_keys(keys) {}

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
    bool browserKeyPressed(toolkit::BrowserKey key) override { return m_keys.pressed(key); }
    void zoomChanged(int percent) override { m_keys.zoomChanged(percent); }

private:
    FailedPage& m_page;
    BrowserKeys& m_keys;
};

} // namespace common
