#include "PageWindow.h"

#include "toolkit/Platform.h"

#include <algorithm>
#include <cmath>

namespace console {

namespace {

int twips(int pixels, int fallback, float twipsPerPixel) {
    const int size =
        pixels > 0 ? std::clamp(pixels, kPageWindowMinSize, kPageWindowMaxSize) : fallback;
    return static_cast<int>(std::lround(static_cast<float>(size) * twipsPerPixel));
}

toolkit::FormSpec specFor(int width, int height) {
    return {"Orvane在线客服", twips(width, kPageWindowWidth, toolkit::platform().twipsPerPixelX()),
            twips(height, kPageWindowHeight, toolkit::platform().twipsPerPixelY()),
            toolkit::IconId::Normal};
}

} // namespace

PageWindow::PageWindow(int width, int height, PageWindows& pages,
                       const PagePermissions& permissions)
    : toolkit::Form(specFor(width, height)),
      WebBrowser1(*this, 0, 0, twips(width, kPageWindowWidth, toolkit::platform().twipsPerPixelX()),
                  twips(height, kPageWindowHeight, toolkit::platform().twipsPerPixelY())),
      m_events(PageEvents::Role::PageWindow, *this, pages, permissions, m_failedPage, m_keys) {
    WebBrowser1.setEvents(&m_events);
}

void PageWindow::onUnload(std::int16_t&) {
    m_closed = true;
}

} // namespace console
