/*
 * Wraps a GTK window around one WebKit view; each title change the view signals goes through
 * titleChanged to the window caption first, then to the listener.
 */
#include "PageWindow.h"

namespace bench {

PageWindow::PageWindow(WebKitWebContext* context, int width, int height)
    : m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      m_view(WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context))) {
    GtkWindow* window = GTK_WINDOW(m_window.get());
    gtk_window_set_default_size(window, width, height);
    // Closing a window ends the program, as closing the last browser window does.
    g_signal_connect(window, "delete-event", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(m_view));
    g_signal_connect(m_view, "notify::title", G_CALLBACK(&PageWindow::titleChanged), this);
    // The view is shown here because show() uses gtk_widget_show, which doesn't show children.
    gtk_widget_show(GTK_WIDGET(m_view));
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

// The body runs before m_window destroys the view, so m_view is still valid and no title signal
// can reach a half-destroyed object.
PageWindow::~PageWindow() {
    g_signal_handlers_disconnect_by_data(m_view, this);
}

void PageWindow::show() {
    gtk_widget_show(m_window.get());
}

void PageWindow::hide() {
    gtk_widget_hide(m_window.get());
}

void PageWindow::resize(int width, int height) {
    gtk_window_resize(GTK_WINDOW(m_window.get()), width, height);
}

void PageWindow::navigate(const std::string& url) {
    webkit_web_view_load_uri(m_view, url.c_str());
}

void PageWindow::titleChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    const gchar* title = webkit_web_view_get_title(view);
    // A null title becomes an empty string, which the listener also receives.
    const std::string text = title ? title : "";
    gtk_window_set_title(GTK_WINDOW(window->m_window.get()), text.c_str());
    if (window->m_titleListener) {
        window->m_titleListener(text);
    }
}

} // namespace bench
