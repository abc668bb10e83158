// The Linux client: the GTK platform under the client's core.

#include "app/Client.h"
#include "platform/gtk/GtkPlatform.h"
#include "toolkit/Platform.h"

int main(int argc, char** argv) {
    platform::gtk::GtkPlatform platform(argc, argv);
    toolkit::installPlatform(&platform);
    app::Client client;
    client.Main();
    platform.run();
    return 0;
}
