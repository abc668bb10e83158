#include "WebBrowser.h"

#include "Platform.h"

namespace tk {

WebBrowser::WebBrowser(Form& owner, int left, int top, int width, int height)
    : Control(owner), m_left(left), m_top(top), m_width(width), m_height(height) {}

WebBrowser::~WebBrowser() = default;

void WebBrowser::create(NativeWindow& window) {
    m_native = platform().createBrowser(window, twipsToPixels(m_left, m_top, m_width, m_height));
}

void WebBrowser::destroy() {
    m_native.reset();
}

NativeBrowser& WebBrowser::native() {
    ownerWindow();
    return *m_native;
}

void WebBrowser::Navigate(const std::string& url) {
    native().navigate(url);
}

std::string WebBrowser::LocationName() {
    return native().locationName();
}

} // namespace tk
