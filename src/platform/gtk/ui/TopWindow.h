#pragma once

// A top-level window of the client: a GtkWindow on X11 with a fixed client area of the size
// given, which the window manager frames with a title bar, a minimise and a close button (no
// maximise, no resizing border). The client area is a GtkLayout of exactly that size, so a
// control may run past its edge and is cut off there.
//
// Every message goes through the window's procedure slot (platform::common::WindowSlots): the close
// box as WM_CLOSE (the toolkit decides; GTK destroys nothing itself), a minimise by the window
// manager as WM_SIZE, and each timer tick as WM_TIMER. The window may be destroyed from inside any
// of these messages, so no handler here touches the object after its slot call.

#include "platform/gtk/SourceId.h"
#include "platform/gtk/ui/OwnedWidget.h"
#include "toolkit/Native.h"

#include <gtk/gtk.h>
#include <map>
#include <optional>
#include <string>

namespace platform::gtk {

class GtkPlatform;

class TopWindow final : public toolkit::NativeWindow {
public:
    TopWindow(GtkPlatform& platform, const toolkit::WindowSpec& spec, toolkit::WindowSink& sink);
    ~TopWindow() override;

    toolkit::HWND handle() const override { return m_hWnd; }
    void show() override;
    void hide() override;
    bool visible() const override { return m_visible; }
    void setCaption(const std::string& utf8) override;
    std::string caption() const override { return m_caption; }
    void move(int x, int y) override;
    toolkit::PixelRect frame() const override { return m_frame; }
    void setClientSize(int width, int height) override;
    int windowState() const override { return m_state; }
    void setWindowState(int state) override;
    void bringToFront() override;
    void setTimer(toolkit::UINT id, toolkit::UINT intervalMs) override;
    void killTimer(toolkit::UINT id) override;
    toolkit::LRESULT defaultProc(toolkit::UINT msg, toolkit::WPARAM wParam,
                                 toolkit::LPARAM lParam) override;

    GtkLayout* clientArea() const { return GTK_LAYOUT(m_clientArea); }
    void setKeepAbove(bool above);
    // The urgency hint, which the window manager and the taskbar show as a request for the
    // user's attention. A window off the screen keeps it for when it shows (GDK writes the hints
    // of a window when it maps it). With untilActive the request ends by itself when the window
    // becomes the active one, as FLASHW_TIMERNOFG's flashing stops in the foreground.
    void requestAttention(bool on, bool untilActive);
    bool active() const;

private:
    static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
    static gboolean onWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
    static gboolean onConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
    static gboolean onFocusIn(GtkWidget* widget, GdkEventFocus* event, gpointer self);
    static gboolean onTimer(gpointer tick);
    // Sets the state and tells the window's procedure, which may destroy the window.
    void changeState(int state);
    void updateFrame();

    GtkPlatform& m_platform;
    toolkit::WindowSpec m_spec;
    toolkit::HWND m_hWnd;
    std::string m_caption;
    OwnedWidget m_window;
    GtkWidget* m_clientArea = nullptr; // a child of m_window
    bool m_visible = false;
    bool m_mappedBefore = false;
    bool m_attentionUntilActive = false;
    int m_state = 0;
    // The state last asked of the window manager, until it reports the same; its reports
    // from before the request are stale and do not change the state back.
    std::optional<int> m_requestedState;
    toolkit::PixelRect m_frame;
    std::map<toolkit::UINT, SourceId> m_timers;
};

} // namespace platform::gtk
