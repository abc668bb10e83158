/*
 * Places a hidden GTK entry at fixed bounds in the client area and passes its text in and out as
 * UTF-8.
 */
#include "platform/gtk/ui/EntryTextBox.h"

namespace platform::gtk {

EntryTextBox::EntryTextBox(GtkLayout* clientArea, const toolkit::PixelRect& bounds)
    : m_entry(gtk_entry_new()) {
    GtkWidget* entry = m_entry.get();
    gtk_widget_set_size_request(entry, bounds.width, bounds.height);
    // Kept out of a show-all of the window as well.
    gtk_widget_set_no_show_all(entry, TRUE);
    gtk_layout_put(clientArea, entry, bounds.x, bounds.y);
}

std::string EntryTextBox::text() const {
    // The returned string is a copy, so later changes to the entry's own buffer don't affect it.
    return gtk_entry_get_text(GTK_ENTRY(m_entry.get()));
}

void EntryTextBox::setText(const std::string& utf8) {
    gtk_entry_set_text(GTK_ENTRY(m_entry.get()), utf8.c_str());
}

} // namespace platform::gtk
