#pragma once

// The embedded web browser of a form. Navigate starts loading a page and returns at once;
// showHtml does the same with a page the client makes itself; LocationName is the title of the
// page shown now ("" before one exists). What the page tells and asks while the agent works in
// it goes to the events object given with setEvents (BrowserEvents.h); without one, the browser
// behaves as a plain view of its page.

#include "Control.h"

#include <memory>
#include <string>

namespace toolkit {

class WebBrowser : public PlacedControl {
public:
    // Placement in twips, relative to the form's client area.
    WebBrowser(Form& owner, int left, int top, int width, int height);
    ~WebBrowser() override;

    void Navigate(const std::string& url);
    void showHtml(const std::string& html);
    std::string LocationName();
    // The events object belongs to the caller and must outlive the control; null for none.
    void setEvents(BrowserEvents* events);
    // The pages' zoom in percent; a value outside kZoomMin..kZoomMax (Zoom.h) is taken to the
    // nearer end.
    void setZoom(int percent);
    int zoom();
    // Puts the browser at a new place on its form, in twips, as at design time.
    void move(int left, int top, int width, int height);
    // The native browser, for handing to the platform as the answer to a NewWindow3.
    NativeBrowser& native();

private:
    void create(NativeWindow& window) override;
    void destroy() override;

    std::unique_ptr<NativeBrowser> m_native;
    BrowserEvents* m_events = nullptr;
};

} // namespace toolkit
