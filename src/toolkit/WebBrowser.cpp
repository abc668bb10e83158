#include "WebBrowser.h"

#include "Platform.h"
#include "Zoom.h"

namespace toolkit {

WebBrowser::WebBrowser(Form& owner, int left, int top, int width, int height)
    : PlacedControl(owner, left, top, width, height) {}

WebBrowser::~WebBrowser() = default;

void WebBrowser::create(NativeWindow& window) {
    m_native = platform().createBrowser(window, bounds());
    m_native->setEvents(m_events);
}

void WebBrowser::destroy() {
    m_native.reset();
}

NativeBrowser& WebBrowser::native() {
    // Called for its effect, not its result: the dereference below needs m_native, which only
    // create() sets.
    ownerWindow();
    return *m_native;
}

void WebBrowser::Navigate(const std::string& url) {
    native().navigate(url);
}

void WebBrowser::showHtml(const std::string& html) {
    native().showHtml(html);
}

void WebBrowser::setEvents(BrowserEvents* events) {
    m_events = events;
    if (m_native) {
        m_native->setEvents(events);
    }
}

void WebBrowser::setZoom(int percent) {
    native().setZoom(clampedZoom(percent));
}

void WebBrowser::move(int left, int top, int width, int height) {
    setPlace(left, top, width, height);
    native().setBounds(bounds());
}

int WebBrowser::zoom() {
    return native().zoom();
}

std::string WebBrowser::LocationName() {
    return native().locationName();
}

} // namespace toolkit
