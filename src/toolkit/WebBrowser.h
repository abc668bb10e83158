#pragma once

// The embedded web browser of a form. Navigate starts loading a page and returns at once;
// showHtml does the same with a page the client makes itself; LocationName is the title of the
// page shown now ("" before one exists). The browser raises no event the client handles.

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

private:
    void create(NativeWindow& window) override;
    void destroy() override;
    NativeBrowser& native();

    std::unique_ptr<NativeBrowser> m_native;
};

} // namespace toolkit
