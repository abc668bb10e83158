#pragma once

// A widget that the platform owns: it holds a reference of its own, so the widget stays valid
// whichever is torn down first, the widget's container or its owner here, and it is destroyed
// (taken out of its container, off the screen) when the owner lets it go.

#include <gtk/gtk.h>
#include <utility>

namespace platform::gtk {

class OwnedWidget {
public:
    OwnedWidget() = default;
    explicit OwnedWidget(GtkWidget* widget) : m_widget(widget) {
        if (m_widget) {
            g_object_ref_sink(m_widget);
        }
    }
    ~OwnedWidget() { reset(); }
    OwnedWidget(OwnedWidget&& other) noexcept : m_widget(std::exchange(other.m_widget, nullptr)) {}
    OwnedWidget& operator=(OwnedWidget&& other) noexcept {
        if (this != &other) {
            reset();
            m_widget = std::exchange(other.m_widget, nullptr);
        }
        return *this;
    }
    OwnedWidget(const OwnedWidget&) = delete;
    OwnedWidget& operator=(const OwnedWidget&) = delete;

    GtkWidget* get() const { return m_widget; }
    // Lets the widget go without destroying it: the caller takes the reference.
    GtkWidget* release() { return std::exchange(m_widget, nullptr); }

    void reset() {
        if (m_widget) {
            gtk_widget_destroy(m_widget);
            g_object_unref(std::exchange(m_widget, nullptr));
        }
    }

private:
    GtkWidget* m_widget = nullptr;
};

} // namespace platform::gtk
