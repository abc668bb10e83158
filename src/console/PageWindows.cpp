/*
 * Owns the page windows and hands each new one's browser to the platform. Closed windows stay in
 * the list until the next open() sweeps them out, so openWindows() has to skip them.
 */
#include "PageWindows.h"

#include "PageWindow.h"

namespace console {

PageWindows::PageWindows(const PagePermissions& permissions) : m_permissions(permissions) {}

PageWindows::~PageWindows() = default;

toolkit::NativeBrowser* PageWindows::open(const toolkit::NewWindowRequest& request) {
    std::erase_if(m_windows,
                  [](const std::unique_ptr<PageWindow>& window) { return window->closed(); });
    auto window = std::make_unique<PageWindow>(request.width, request.height, *this, m_permissions);
    window->show();
    toolkit::NativeBrowser& browser = window->WebBrowser1.native();
    // Moving the pointer into the list leaves the window itself where it is, so the browser's
    // address stays valid.
    m_windows.push_back(std::move(window));
    return &browser;
}

std::vector<PageWindow*> PageWindows::openWindows() const {
    std::vector<PageWindow*> open;
    for (const auto& window : m_windows) {
        if (!window->closed() && window->isLoaded()) {
            open.push_back(window.get());
        }
    }
    return open;
}

} // namespace console
