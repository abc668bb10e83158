#pragma once

// What the client does with what a page asks of its browser, for every browser of the client:
// the login window's, the console's and the page windows'. Each concern is a piece of its own:
// where a clicked link goes (LinkRoute), the new windows (PageWindows), the permissions
// (PagePermissions), a page that cannot load (FailedPage), the browser keys and the zoom
// (BrowserKeys); a page window's caption, size and close are the window's own (PageWindow).
//
// Contract: one object per browser, given to it with setEvents and living at least as long as
// the browser; called on the user-interface thread from the message loop (BrowserEvents.h).

#include "common/BrowserKeys.h"
#include "common/FailedPage.h"
#include "toolkit/BrowserEvents.h"

#include <functional>
#include <string>

namespace toolkit {
class Form;
}

namespace console {

class PageWindows;
class PagePermissions;

class PageEvents final : public toolkit::BrowserEvents {
public:
    // Whose browser it is. A page window's caption follows its page's title and its page may
    // close it; the login window's and the console's captions and lives are their own (the login
    // watch reads the login window's title itself). A click on a page's notification brings the
    // console or the page window to the front; the login window stays hidden after the login.
    enum class Role { LoginWindow, Console, PageWindow };

    PageEvents(Role role, toolkit::Form& window, PageWindows& pages,
               const PagePermissions& permissions, common::FailedPage& failedPage,
               common::BrowserKeys& keys)
        : m_role(role), m_window(window), m_pages(pages), m_permissions(permissions),
          m_failedPage(failedPage), m_keys(keys) {}

    bool BeforeNavigate2(const std::string& url, bool newWindow) override;
    toolkit::NativeBrowser* NewWindow3(const toolkit::NewWindowRequest& request) override;
    void NavigateError(const toolkit::LoadFailure& failure) override {
        m_failedPage.NavigateError(failure);
    }
    void NavigateComplete2(const std::string& url) override { m_failedPage.NavigateComplete2(url); }
    void TitleChange(const std::string& title) override;
    void WindowClosing() override;
    bool permissionRequested(const std::string& origin, toolkit::Permission permission) override;
    void NotificationClicked() override;
    bool browserKeyPressed(toolkit::BrowserKey key) override { return m_keys.pressed(key); }
    void zoomChanged(int percent) override { m_keys.zoomChanged(percent); }
    void WindowSetWidth(int width) override;
    void WindowSetHeight(int height) override;

    // A page window's: `sized` takes the client area its page asks for, in pixels (0 for a side
    // the page leaves as it is).
    void whenSized(std::function<void(int width, int height)> sized) { m_sized = std::move(sized); }

private:
    Role m_role;
    toolkit::Form& m_window;
    PageWindows& m_pages;
    const PagePermissions& m_permissions;
    common::FailedPage& m_failedPage;
    common::BrowserKeys& m_keys;
    std::function<void(int, int)> m_sized;
};

} // namespace console
