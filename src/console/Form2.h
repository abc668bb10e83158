#pragma once

// The console window: the large window with the agent's main page. It runs nothing of its own;
// it only hides itself when minimised. Closing it unloads it, browser and page included, and
// the next opening creates it anew.

#include "toolkit/Form.h"
#include "toolkit/PictureBox.h"
#include "toolkit/WebBrowser.h"

namespace console {

class Form2 : public toolkit::Form {
public:
    Form2();

    toolkit::WebBrowser WebBrowser1{*this, 0, 0, 13575, 8415};
    toolkit::PictureBox Picture1{*this, 2160, 6650, 495, 375};

private:
    void onLoad() override;
    void onResize() override;
};

// Shows the console (loading it first where it is not loaded), brings it to the front and sends
// its browser to the main page, every time: a page the agent had open is replaced.
void OpenConsole(Form2& console);

} // namespace console
