/*
 * Builds a search field and a count label in an event box on the layout, and drives the view's
 * WebKit find controller from them. Changed text and open() both lead to search(), which starts a
 * search and a separate count; the answers arrive later through the controller's signals, whose
 * handlers write the label. Enter and Shift+Enter only step through matches of the text already
 * searched for. The controller is held as a plain pointer taken from the view, so the view must
 * still be alive when the bar is destroyed.
 */
#include "platform/gtk/web/FindBar.h"

#include <algorithm>

namespace platform::gtk {

namespace {

constexpr int kBarWidth = 300;
constexpr int kMargin = 8;
constexpr guint kFindOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// As many as the page has: the count is of them all.
constexpr guint kMaxMatches = G_MAXUINT;

// Keeps the left edge inside the layout: a right of 1000 gives 1000 - 300 - 8 = 692, while 200
// would give -108 and becomes 0.
int barLeft(int right) {
    return std::max(0, right - kBarWidth - kMargin);
}

} // namespace

FindBar::FindBar(GtkLayout* layout, WebKitWebView* view, int right, int top)
    : m_layout(layout), m_view(view), m_finder(webkit_web_view_get_find_controller(view)),
      m_bar(gtk_event_box_new()) {
    GtkWidget* bar = m_bar.get();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(bar), TRUE);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kMargin / 2);
    gtk_container_set_border_width(GTK_CONTAINER(row), kMargin / 2);
    m_entry = gtk_search_entry_new();
    m_count = gtk_label_new("");
    gtk_widget_set_hexpand(m_entry, TRUE);
    gtk_box_pack_start(GTK_BOX(row), m_entry, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(row), m_count, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(bar), row);
    gtk_widget_show_all(row);
    gtk_widget_set_size_request(bar, kBarWidth, -1);
    // Shown by open() alone, not with the window.
    gtk_widget_set_no_show_all(bar, TRUE);
    gtk_layout_put(layout, bar, barLeft(right), top + kMargin);

    // GTK holds this signal back briefly after a keystroke, so a quick burst of typing makes one
    // search.
    g_signal_connect(m_entry, "search-changed", G_CALLBACK(&FindBar::onChanged), this);
    g_signal_connect(m_entry, "activate", G_CALLBACK(&FindBar::onActivate), this);
    g_signal_connect(m_entry, "key-press-event", G_CALLBACK(&FindBar::onKey), this);
    g_signal_connect(m_entry, "stop-search", G_CALLBACK(&FindBar::onStop), this);
    g_signal_connect(m_finder, "counted-matches", G_CALLBACK(&FindBar::onCounted), this);
    g_signal_connect(m_finder, "failed-to-find-text", G_CALLBACK(&FindBar::onFailed), this);
}

FindBar::~FindBar() {
    // The controller can outlive the bar, and a count still on its way would otherwise call back
    // with a dangling pointer.
    g_signal_handlers_disconnect_by_data(m_finder, this);
    g_signal_handlers_disconnect_by_data(m_entry, this);
}

void FindBar::place(int right, int top) {
    gtk_layout_move(m_layout, m_bar.get(), barLeft(right), top + kMargin);
}

void FindBar::open() {
    gtk_widget_show(m_bar.get());
    // Above the view's own window, which came first.
    if (GdkWindow* window = gtk_widget_get_window(m_bar.get())) {
        gdk_window_raise(window);
    }
    gtk_widget_grab_focus(m_entry);
    gtk_editable_select_region(GTK_EDITABLE(m_entry), 0, -1);
    // close() took the marks away but left the text in the field, so reopening has to search for
    // it again.
    search();
}

void FindBar::close() {
    webkit_find_controller_search_finish(m_finder);
    gtk_widget_hide(m_bar.get());
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

bool FindBar::isOpen() const {
    return gtk_widget_get_visible(m_bar.get());
}

std::string FindBar::countText() const {
    return gtk_label_get_text(GTK_LABEL(m_count));
}

void FindBar::search() {
    const gchar* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
    if (!text || !*text) {
        webkit_find_controller_search_finish(m_finder);
        gtk_label_set_text(GTK_LABEL(m_count), "");
        return;
    }
    webkit_find_controller_search(m_finder, text, kFindOptions, kMaxMatches);
    // The search itself does not fill in the total; that comes through counted-matches, which this
    // call triggers.
    webkit_find_controller_count_matches(m_finder, text, kFindOptions, kMaxMatches);
}

void FindBar::onChanged(GtkSearchEntry*, gpointer self) {
    static_cast<FindBar*>(self)->search();
}

void FindBar::onActivate(GtkEntry*, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    // Null before anything has been searched for, when there is no match to step from.
    if (webkit_find_controller_get_search_text(bar->m_finder)) {
        webkit_find_controller_search_next(bar->m_finder);
    }
}

gboolean FindBar::onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
    // Shift+Enter is consumed even with no search to step through; plain Enter falls to FALSE and
    // reaches the entry, whose activate signal moves forward.
    if (enter && (event->state & GDK_SHIFT_MASK)) {
        if (webkit_find_controller_get_search_text(bar->m_finder)) {
            webkit_find_controller_search_previous(bar->m_finder);
        }
        return TRUE;
    }
    return FALSE;
}

void FindBar::onStop(GtkSearchEntry*, gpointer self) {
    static_cast<FindBar*>(self)->close();
}

void FindBar::onCounted(WebKitFindController*, guint matches, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    // Zero takes the same path as a failed search, so both show one text; onFailed ignores its
    // first argument, hence the null.
    if (matches == 0) {
        onFailed(nullptr, self);
        return;
    }
    const std::string text = "共 " + std::to_string(matches) + " 处 - " + std::to_string(matches) +
                             (matches == 1 ? " match" : " matches");
    gtk_label_set_text(GTK_LABEL(bar->m_count), text.c_str());
}

void FindBar::onFailed(WebKitFindController*, gpointer self) {
    gtk_label_set_text(GTK_LABEL(static_cast<FindBar*>(self)->m_count), "无匹配 - no match");
}

} // namespace platform::gtk
