#pragma once

// The console window: the large window with the agent's main page. It runs nothing of its own;
// it only hides itself when minimised. Closing it unloads it, browser and page included, and
// the next opening creates it anew. The page windows its page opens, and the rules for what its
// browser and the login window's are asked (PageEvents), live as long as the client.

#include "PageEvents.h"
#include "PagePermissions.h"
#include "PageWindows.h"
#include "common/AlertSettings.h"
#include "common/BrowserKeys.h"
#include "common/FailedPage.h"
#include "toolkit/Form.h"
#include "toolkit/PictureBox.h"
#include "toolkit/WebBrowser.h"
#include "toolkit/Zoom.h"

#include <functional>
#include <string>

namespace console {

// The console's client area, in twips: 904 x 560 pixels at 96 dpi.
inline constexpr int kClientWidth = 13560;
inline constexpr int kClientHeight = 8400;
// WebBrowser1 covers the whole client area and runs 15 twips past its right and bottom edges.
inline constexpr int kBrowserWidth = kClientWidth + 15;
inline constexpr int kBrowserHeight = kClientHeight + 15;
// Picture1 is never shown; it only receives the picture.
inline constexpr int kPictureLeft = 2160;
inline constexpr int kPictureTop = 6650;
inline constexpr int kPictureWidth = 495;
inline constexpr int kPictureHeight = 375;

class Form2 : public toolkit::Form {
public:
    // The alert settings decide whether pages may send notifications; they are read when a
    // page asks.
    explicit Form2(const common::AlertSettings& alerts);

    toolkit::WebBrowser WebBrowser1{*this, 0, 0, kBrowserWidth, kBrowserHeight};
    toolkit::PictureBox Picture1{*this, kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight};

    // While `condition` holds, a minimised console stays minimised in the taskbar instead of
    // hiding: on a desktop without a tray nothing else would bring it back.
    void keepIconifiedWhile(std::function<bool()> condition) {
        m_keepIconified = std::move(condition);
    }
    // Runs at the end of every opening.
    void whenOpened(std::function<void()> listener) { m_opened = std::move(listener); }
    // The settings file, and the zoom it keeps for the console (ConsoleZoom.h): every load of
    // the console shows its pages at that zoom, and each zoom of the agent's is written there.
    void useSettings(const std::string& inifile, int zoom) {
        m_settingsFile = inifile;
        m_zoom = zoom;
    }
    // Runs whenever the console becomes the active window while it shows, however that came
    // about: an opening, the taskbar or the dock, the window manager.
    void whenShown(std::function<void()> listener) { m_shown = std::move(listener); }

    // The page windows, and the permissions every page of the client is given.
    PageWindows& pageWindows() { return m_pageWindows; }
    const PagePermissions& permissions() const { return m_permissions; }

private:
    friend void OpenConsole(Form2& console);

    void onLoad() override;
    void onResize() override;
    bool onOtherMessage(toolkit::UINT msg, toolkit::WPARAM wParam, toolkit::LPARAM lParam,
                        toolkit::LRESULT& result) override;
    void zoomChanged(int percent);

    PagePermissions m_permissions;
    PageWindows m_pageWindows{m_permissions};
    std::function<bool()> m_keepIconified;
    std::function<void()> m_opened;
    std::function<void()> m_shown;
    std::string m_settingsFile;
    int m_zoom = toolkit::kZoomNormal;
    common::FailedPage m_failedPage{*this, WebBrowser1};
    common::BrowserKeys m_keys{m_failedPage, common::KeySet::All,
                               [this](int percent) { zoomChanged(percent); }};
    PageEvents m_events{
        PageEvents::Role::Console, *this, m_pageWindows, m_permissions, m_failedPage, m_keys};
};

// Shows the console (loading it first where it is not loaded, restoring it where it stayed
// minimised), brings it to the front and sends its browser to the main page, every time: a page
// the agent had open is replaced.
void OpenConsole(Form2& console);

} // namespace console
