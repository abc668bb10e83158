/*
 * Gives a page its own window and keeps the browser as large as the client area. Sizes are held in
 * pixels, bounded on the way in, and turned into twips only for the toolkit's calls. The page's
 * later size requests reach sizeTo through m_events, and closing sets a flag that PageWindows
 * reads before it drops the object.
 */
#include "PageWindow.h"

#include "toolkit/Platform.h"

#include <algorithm>
#include <cmath>

namespace console {

namespace {

// The size a page asked for, or `fallback` where it named none (0 or less).
int pixels(int asked, int fallback) {
    // An asked size of 50 becomes 100, and 5000 becomes 4096.
    return asked > 0 ? std::clamp(asked, kPageWindowMinSize, kPageWindowMaxSize) : fallback;
}

int twips(int length, float twipsPerPixel) {
    return static_cast<int>(std::lround(static_cast<float>(length) * twipsPerPixel));
}

int twipsX(int length) {
    return twips(length, toolkit::platform().twipsPerPixelX());
}

int twipsY(int length) {
    return twips(length, toolkit::platform().twipsPerPixelY());
}

toolkit::FormSpec specFor(int width, int height) {
    return {"Orvane在线客服", twipsX(pixels(width, kPageWindowWidth)),
            twipsY(pixels(height, kPageWindowHeight)), toolkit::IconId::Normal};
}

} // namespace

PageWindow::PageWindow(int width, int height, PageWindows& pages,
                       const PagePermissions& permissions)
    : toolkit::Form(specFor(width, height)),
      WebBrowser1(*this, 0, 0, twipsX(pixels(width, kPageWindowWidth)),
                  twipsY(pixels(height, kPageWindowHeight))),
      m_events(PageEvents::Role::PageWindow, *this, pages, permissions, m_failedPage, m_keys),
      m_width(pixels(width, kPageWindowWidth)), m_height(pixels(height, kPageWindowHeight)) {
    WebBrowser1.setEvents(&m_events);
    m_events.whenSized([this](int asked, int askedHeight) { sizeTo(asked, askedHeight); });
}

// Width and height arrive in separate calls, so 0 keeps the current side: at 800 x 600,
// sizeTo(1000, 0) gives 1000 x 600.
void PageWindow::sizeTo(int width, int height) {
    const int newWidth = pixels(width, m_width);
    const int newHeight = pixels(height, m_height);
    // A closed window stays closed: sizing it would load it again.
    if (!isLoaded() || (newWidth == m_width && newHeight == m_height)) {
        return;
    }
    m_width = newWidth;
    m_height = newHeight;
    setClientSize(twipsX(m_width), twipsY(m_height));
    WebBrowser1.move(0, 0, twipsX(m_width), twipsY(m_height));
}

// Only marks the window, because the unload can come from its own browser's event.
void PageWindow::onUnload(std::int16_t&) {
    m_closed = true;
}

} // namespace console
