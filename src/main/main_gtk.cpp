// The Linux client: the GTK platform under the client's core.

#include "platform/gtk/GtkPlatform.h"
#include "shell/Client.h"
#include "toolkit/Platform.h"

int main(int argc, char** argv) {
    orvanekf::gtk::GtkPlatform platform(argc, argv);
    tk::installPlatform(&platform);
    shell::Client client;
    client.Main();
    platform.run();
    return 0;
}
