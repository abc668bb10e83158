#pragma once

// A top-level window whose whole client area is one web view, captioned with the title of the
// page it shows, the way a browser window is.

#include <functional>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace bench {

class PageWindow {
public:
    using TitleListener = std::function<void(const std::string& title)>;

    // The view shows pages of `context`; width and height are the client area's, in pixels.
    PageWindow(WebKitWebContext* context, int width, int height);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    void show();
    void hide();
    // Gives the client area a new size, in pixels.
    void resize(int width, int height);
    void navigate(const std::string& url);
    // Called on the main loop each time the page's title changes, after the caption took it.
    void onTitle(TitleListener listener) { m_titleListener = std::move(listener); }

private:
    static void titleChanged(WebKitWebView* view, GParamSpec*, gpointer self);

    struct WidgetDestroy {
        void operator()(GtkWidget* widget) const { gtk_widget_destroy(widget); }
    };

    std::unique_ptr<GtkWidget, WidgetDestroy> m_window;
    WebKitWebView* m_view = nullptr; // owned by m_window
    TitleListener m_titleListener;
};

} // namespace bench
