#pragma once

// The system's print dialog for a browser's page (Ctrl+P), without a loop of its own: the dialog
// is modal to the browser's window but the main loop goes on as it is, so the poll, the tray and
// the other windows keep working, and a browser destroyed meanwhile takes its dialog with it.
// The page is printed as the agent chose, once the agent says Print.
//
// Contract: UI thread; it lives inside its BrowserView and goes with it.

#include "platform/gtk/GObjectPtr.h"
#include "platform/gtk/ui/OwnedWidget.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform::gtk {

class PrintDialog {
public:
    explicit PrintDialog(WebKitWebView* view) : m_view(view) {}
    ~PrintDialog();
    PrintDialog(const PrintDialog&) = delete;
    PrintDialog& operator=(const PrintDialog&) = delete;

    // Opens the dialog, or brings the open one to the front.
    void open();
    // The dialog while it is open, else null.
    GtkWidget* dialog() const { return m_dialog.get(); }

private:
    static void onResponse(GtkDialog* dialog, gint response, gpointer self);

    WebKitWebView* m_view;
    OwnedWidget m_dialog;
    GObjectPtr<GtkPrintSettings> m_settings; // the agent's last choices, for the next dialog
};

} // namespace platform::gtk
