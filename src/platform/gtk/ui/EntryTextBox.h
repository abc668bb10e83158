#pragma once

// The text box: a GtkEntry that lies in its window's client area under the browser and is never
// shown, so it can take neither a click nor the focus. The client only reads its text.

#include "platform/gtk/ui/OwnedWidget.h"
#include "toolkit/Native.h"

#include <gtk/gtk.h>

namespace platform::gtk {

class EntryTextBox final : public toolkit::NativeTextBox {
public:
    EntryTextBox(GtkLayout* clientArea, const toolkit::PixelRect& bounds);

    std::string text() const override;
    void setText(const std::string& utf8) override;

private:
    OwnedWidget m_entry;
};

} // namespace platform::gtk
