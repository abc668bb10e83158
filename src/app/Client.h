#pragma once

// The client's windows and shared state, created once by the entry point. It holds the pieces
// and wires them together; the behaviour lives in the pieces themselves.

#include "common/StartupModule.h"
#include "console/Form2.h"
#include "loginwindow/frmMain.h"
#include "tray/TrayPresence.h"
#include "watch/Form1.h"

namespace common {
class Policies;
}

namespace app {

class Client {
public:
    Client();

    // The start-up sequence. When it returns, the program lives on its message loop.
    void Main();

    common::StartupModule startup;
    watch::Form1 Form1;
    console::Form2 Form2;
    tray::TrayPresence tray;
    loginwindow::frmMain frmMain;

private:
    // Reads the help desk's address from the policies or the settings files, checks it and
    // makes it the base address; the compiled default where none names one.
    void chooseServer(const common::Policies& policies);
};

} // namespace app
