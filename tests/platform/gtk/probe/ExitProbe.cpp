// A client that ends as its Exit does, for the GTK tests: on a desktop without a tray the
// icon's add (and so its delete) is refused. It shows the "no tray found" notice and a duty
// notice, writes "shown" and waits for a line on its standard input; then it shows the
// visitor notice, deletes the icon and ends at once, before the server can have answered that
// last Notify.
//
// Usage: orvanekf-exit-probe
// Output: "added 0" (or 1), then "shown".

#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/tray/DesktopNotifications.h"
#include "toolkit/Form.h"
#include "toolkit/Platform.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <glib-unix.h>

namespace {

class ProbeForm : public toolkit::Form {
public:
    ProbeForm() : toolkit::Form({"Exit probe", 3000, 2000, toolkit::IconId::Normal}) {}
};

toolkit::NOTIFYICONDATAA_V1 iconRecord(toolkit::Form& form) {
    toolkit::NOTIFYICONDATAA_V1 record{};
    record.cbSize = sizeof record;
    record.hWnd = form.hWnd();
    record.uID = 1;
    record.uFlags = toolkit::NIF_MESSAGE | toolkit::NIF_ICON;
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    record.hIcon = form.icon();
    return record;
}

void notice(toolkit::Form& form, toolkit::NoticeKind kind, const char* text) {
    toolkit::NOTIFYICONDATAA_V2 record{};
    record.cbSize = sizeof record;
    record.hWnd = form.hWnd();
    record.uID = 1;
    record.uFlags = toolkit::NIF_INFO;
    record.uCallbackMessage = toolkit::WM_MOUSEMOVE;
    std::strncpy(record.szInfoTitle, "Exit probe", sizeof record.szInfoTitle - 1);
    std::strncpy(record.szInfo, text, sizeof record.szInfo - 1);
    toolkit::platform().showNotice(kind, &record);
}

struct Probe {
    platform::gtk::GtkPlatform* platform;
    ProbeForm* form;
};

gboolean onLine(gint, GIOCondition, gpointer data) {
    const Probe probe = *static_cast<Probe*>(data);
    notice(*probe.form, toolkit::NoticeKind::Visitor, "visitor");
    toolkit::NOTIFYICONDATAA_V1 icon = iconRecord(*probe.form);
    toolkit::system().Shell_NotifyIconA(toolkit::NIM_DELETE, &icon);
    probe.platform->endNow();
}

} // namespace

int main(int, char** argv) {
    platform::gtk::GtkPlatform platform(1, argv);
    toolkit::installPlatform(&platform);
    ProbeForm form;
    form.load();
    toolkit::NOTIFYICONDATAA_V1 icon = iconRecord(form);
    std::printf("added %d\n", toolkit::system().Shell_NotifyIconA(toolkit::NIM_ADD, &icon));
    std::fflush(stdout);
    // The server's name is known once the bus has said who owns it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!platform.notifications().serverPresent() && std::chrono::steady_clock::now() < until) {
        g_main_context_iteration(nullptr, TRUE);
    }
    notice(form, toolkit::NoticeKind::NoTray, "no tray");
    notice(form, toolkit::NoticeKind::Duty, "duty");
    std::printf("shown\n");
    std::fflush(stdout);
    Probe probe{&platform, &form};
    g_unix_fd_add(0, G_IO_IN, &onLine, &probe);
    platform.run();
    return 0;
}
