/*
 * Shows at most one GTK print dialog for a web view and turns its answer into a WebKit print
 * operation. open() returns as soon as the dialog is shown; the answer comes later through the
 * "response" signal to onResponse(), which prints on OK and drops the dialog whatever the answer.
 * The print settings are kept for the next dialog, the page setup is not.
 */
#include "platform/gtk/web/PrintDialog.h"

#include <gtk/gtkunixprint.h>

namespace platform::gtk {

PrintDialog::~PrintDialog() {
    if (m_dialog.get()) {
        // The handler carries a bare `this`, so it must go before this object does.
        g_signal_handlers_disconnect_by_data(m_dialog.get(), this);
    }
}

void PrintDialog::open() {
    if (m_dialog.get()) {
        gtk_window_present(GTK_WINDOW(m_dialog.get()));
        return;
    }
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(m_view));
    // A view that is in no window is its own toplevel, hence the check: the dialog then has no
    // parent.
    GtkWidget* dialog =
        gtk_print_unix_dialog_new(nullptr, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    m_dialog = OwnedWidget(dialog);
    GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
    // What the page's printing does itself, as WebKit's own dialog offers it.
    gtk_print_unix_dialog_set_manual_capabilities(
        print, static_cast<GtkPrintCapabilities>(
                   GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                   GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                   GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                   GTK_PRINT_CAPABILITY_SCALE));
    gtk_print_unix_dialog_set_embed_page_setup(print, TRUE);
    if (m_settings) {
        gtk_print_unix_dialog_set_settings(print, m_settings.get());
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(&PrintDialog::onResponse), this);
    gtk_widget_show(dialog);
}

void PrintDialog::onResponse(GtkDialog* dialog, gint response, gpointer self) {
    auto* owner = static_cast<PrintDialog*>(self);
    // Cancelling or closing the dialog skips to the cleanup and leaves the earlier settings as
    // they were.
    if (response == GTK_RESPONSE_OK) {
        GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
        // The settings come as a new reference to adopt; the page setup below is only borrowed
        // from the dialog, so it is read before the reset.
        owner->m_settings = adopt(gtk_print_unix_dialog_get_settings(print));
        if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print)) {
            gtk_print_settings_set_printer(owner->m_settings.get(), gtk_printer_get_name(printer));
        }
        const GObjectPtr<WebKitPrintOperation> operation =
            adopt(webkit_print_operation_new(owner->m_view));
        webkit_print_operation_set_print_settings(operation.get(), owner->m_settings.get());
        webkit_print_operation_set_page_setup(operation.get(),
                                              gtk_print_unix_dialog_get_page_setup(print));
        // The operation holds itself until the page is printed.
        webkit_print_operation_print(operation.get());
    }
    g_signal_handlers_disconnect_by_data(dialog, owner);
    // From here the dialog is gone; `dialog` is not touched again.
    owner->m_dialog.reset();
}

} // namespace platform::gtk
