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
    if (m_pageWindow && !title.empty()) {
        m_pageWindow->setCaption(title);
    }
}

void PageEvents::WindowClosing() {
    // The unload destroys the browser whose event this is and nothing else; this object lives on
    // with its page window until the next window opens (PageWindows).
    if (m_pageWindow) {
        m_pageWindow->unload();
    }
}

bool PageEvents::permissionRequested(const std::string& origin, toolkit::Permission permission) {
    return m_permissions.granted(origin, permission);
}

} // namespace console
