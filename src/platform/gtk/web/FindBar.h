#pragma once

// The small find bar of a browser (Ctrl+F): a search field and the count of matches at the top
// right of the view, over the page. Typing searches the page as the agent types, without regard
// to case and round past its end; Enter goes to the next match and Shift+Enter to the one
// before; the count says how many matches there are, or "无匹配 - no match". Escape closes it,
// takes the page's marks away and gives the keyboard back to the page.
//
// The bar has a window of its own, so that it stays above the view, which draws in one of its
// own too.
//
// Contract: UI thread; it lives inside its BrowserView and goes with it.

#include "platform/gtk/ui/OwnedWidget.h"

#include <gtk/gtk.h>
#include <string>
#include <webkit2/webkit2.h>

namespace platform::gtk {

class FindBar {
public:
    // `right` and `top` are where the bar's top-right corner goes in the layout.
    FindBar(GtkLayout* layout, WebKitWebView* view, int right, int top);
    ~FindBar();
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    // Puts the bar's top-right corner at `right`, `top` in the layout (its browser moved).
    void place(int right, int top);
    // Shows the bar with the keyboard in its field, its text selected.
    void open();
    void close();
    bool isOpen() const;
    // What the count shows now.
    std::string countText() const;

private:
    static void onChanged(GtkSearchEntry* entry, gpointer self);
    static void onActivate(GtkEntry* entry, gpointer self);
    static gboolean onKey(GtkWidget* entry, GdkEventKey* event, gpointer self);
    static void onStop(GtkSearchEntry* entry, gpointer self);
    static void onCounted(WebKitFindController* finder, guint matches, gpointer self);
    static void onFailed(WebKitFindController* finder, gpointer self);
    void search();

    GtkLayout* m_layout;
    WebKitWebView* m_view;
    WebKitFindController* m_finder;
    OwnedWidget m_bar;
    GtkWidget* m_entry = nullptr;
    GtkWidget* m_count = nullptr;
};

} // namespace platform::gtk
