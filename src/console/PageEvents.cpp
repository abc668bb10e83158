#include "PageEvents.h"

#include "LinkRoute.h"
#include "PagePermissions.h"
#include "PageWindows.h"
#include "toolkit/Form.h"

namespace console {

bool PageEvents::BeforeNavigate2(const std::string& url, bool newWindow) {
    return followLink(url, newWindow);
}

toolkit::NativeBrowser* PageEvents::NewWindow3(const toolkit::NewWindowRequest& request) {
    return m_pages.open(request);
}

void PageEvents::TitleChange(const std::string& title) {
    // A page without a title leaves the caption as it was, as the window's first caption.
    if (m_role == Role::PageWindow && !title.empty()) {
        m_window.setCaption(title);
    }
}

void PageEvents::WindowClosing() {
    // The unload destroys the browser whose event this is and nothing else; this object lives on
    // with its page window until the next window opens (PageWindows).
    if (m_role == Role::PageWindow) {
        m_window.unload();
    }
}

void PageEvents::WindowSetWidth(int width) {
    // Only a page window takes the size its page names: the console's and the login window's
    // sizes are the client's, whatever their pages ask.
    if (m_role == Role::PageWindow && m_sized) {
        m_sized(width, 0);
    }
}

void PageEvents::WindowSetHeight(int height) {
    if (m_role == Role::PageWindow && m_sized) {
        m_sized(0, height);
    }
}

bool PageEvents::permissionRequested(const std::string& origin, toolkit::Permission permission) {
    return m_permissions.granted(origin, permission);
}

void PageEvents::NotificationClicked() {
    if (m_role == Role::LoginWindow || !m_window.isLoaded()) {
        return;
    }
    // A console kept minimised in the taskbar comes back in its normal state, as at its opening;
    // its page stays as the agent left it.
    if (m_window.windowState() == 1) {
        m_window.setWindowState(0);
    }
    m_window.show();
    m_window.bringToFront();
}

} // namespace console
