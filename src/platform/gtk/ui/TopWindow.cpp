#include "platform/gtk/ui/TopWindow.h"

#include "platform/common/WindowSlots.h"
#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/ui/Activation.h"
#include "platform/gtk/ui/AppIcons.h"

namespace platform::gtk {

namespace {

// The window manager's frame around a client area, as last seen on any window. A window that
// has not been on the screen yet reports its outer size with it, which is the frame it will get.
struct Decoration {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
Decoration g_decoration;

struct TimerTick {
    toolkit::HWND hWnd;
    toolkit::UINT id;
};

toolkit::LPARAM sizeParam(const toolkit::WindowSpec& spec) {
    return (static_cast<toolkit::LPARAM>(spec.clientHeight) << 16) | spec.clientWidth;
}

} // namespace

TopWindow::TopWindow(GtkPlatform& platform, const toolkit::WindowSpec& spec,
                     toolkit::WindowSink& sink)
    : m_platform(platform), m_spec(spec), m_hWnd(platform::common::WindowSlots::add(sink)),
      m_caption(spec.caption), m_window(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    GtkWindow* window = GTK_WINDOW(m_window.get());
    gtk_window_set_title(window, m_caption.c_str());
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);

    m_clientArea = gtk_layout_new(nullptr, nullptr);
    gtk_widget_set_size_request(m_clientArea, spec.clientWidth, spec.clientHeight);
    gtk_container_add(GTK_CONTAINER(window), m_clientArea);
    gtk_widget_show(m_clientArea);

    GList* icons = nullptr;
    for (GdkPixbuf* image : platform.icons().images(AppIcons::handle(spec.icon))) {
        icons = g_list_append(icons, image);
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free(icons);

    // The window manager reads the allowed functions when it first manages the window: moving,
    // minimising and closing; no maximise, and no resizing since the size is fixed.
    gtk_widget_realize(m_window.get());
    GdkWindow* gdkWindow = gtk_widget_get_window(m_window.get());
    gdk_window_set_functions(
        gdkWindow, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    gdk_window_set_decorations(gdkWindow,
                               static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE |
                                                            GDK_DECOR_MENU | GDK_DECOR_MINIMIZE));

    g_signal_connect(window, "delete-event", G_CALLBACK(&TopWindow::onDelete), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(&TopWindow::onWindowState), this);
    g_signal_connect(window, "configure-event", G_CALLBACK(&TopWindow::onConfigure), this);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(&TopWindow::onFocusIn), this);

    m_frame = {0, 0, spec.clientWidth + g_decoration.left + g_decoration.right,
               spec.clientHeight + g_decoration.top + g_decoration.bottom};
    m_platform.windowCreated(*this);
}

TopWindow::~TopWindow() {
    m_timers.clear();
    g_signal_handlers_disconnect_by_data(m_window.get(), this);
    m_platform.windowDestroyed(*this);
    platform::common::WindowSlots::remove(m_hWnd);
}

void TopWindow::show() {
    GtkWindow* window = GTK_WINDOW(m_window.get());
    if (m_visible) {
        return;
    }
    m_visible = true;
    // GTK forgets the place of a window that was taken off the screen, and the window manager
    // would place it anew; the client expects it back where it was.
    if (m_mappedBefore) {
        gtk_window_move(window, m_frame.x, m_frame.y);
    }
    m_requestedState.reset();
    if (m_state == 1) {
        m_requestedState = 1;
        gtk_window_iconify(window);
    } else {
        // GDK may still think the window minimised when it was hidden before the window
        // manager confirmed a restore (the console hides itself right after restoring); it
        // would then map it minimised again.
        gtk_window_deiconify(window);
    }
    gtk_widget_show(m_window.get());
    m_mappedBefore = true;
}

void TopWindow::hide() {
    if (!m_visible) {
        return;
    }
    m_visible = false;
    // What the window manager says about a window that is off the screen is not the client's
    // business; a request still under way is void.
    m_requestedState.reset();
    updateFrame();
    gtk_widget_hide(m_window.get());
}

void TopWindow::setCaption(const std::string& utf8) {
    if (utf8 == m_caption) {
        return;
    }
    m_caption = utf8;
    gtk_window_set_title(GTK_WINDOW(m_window.get()), m_caption.c_str());
}

void TopWindow::move(int x, int y) {
    m_frame.x = x;
    m_frame.y = y;
    // With the default north-west gravity this is where the frame's top-left corner goes.
    gtk_window_move(GTK_WINDOW(m_window.get()), x, y);
}

void TopWindow::setClientSize(int width, int height) {
    m_spec.clientWidth = width;
    m_spec.clientHeight = height;
    // The window is not resizable, so GTK gives it the size its client area asks for, larger or
    // smaller, and keeps its top-left corner (the default north-west gravity).
    gtk_widget_set_size_request(m_clientArea, width, height);
    gtk_window_resize(GTK_WINDOW(m_window.get()), width, height);
    // The frame counts from here, as on Windows; the window manager's configure that follows
    // says the same.
    m_frame.width = width + g_decoration.left + g_decoration.right;
    m_frame.height = height + g_decoration.top + g_decoration.bottom;
    platform::common::WindowSlots::send(m_hWnd, toolkit::WM_SIZE, toolkit::SIZE_RESTORED,
                                        sizeParam(m_spec));
}

void TopWindow::setWindowState(int state) {
    if (state == m_state) {
        return;
    }
    GtkWindow* window = GTK_WINDOW(m_window.get());
    m_requestedState = state;
    if (state == 1) {
        gtk_window_iconify(window);
    } else {
        gtk_window_deiconify(window);
    }
    // The change counts from here, as on Windows, where WM_SIZE arrives inside the call; the
    // window manager's confirmation that follows changes nothing more.
    changeState(state);
}

void TopWindow::changeState(int state) {
    m_state = state;
    const toolkit::HWND hWnd = m_hWnd;
    const toolkit::WPARAM kind = state == 1 ? toolkit::SIZE_MINIMIZED : toolkit::SIZE_RESTORED;
    platform::common::WindowSlots::send(hWnd, toolkit::WM_SIZE, kind, sizeParam(m_spec));
}

void TopWindow::bringToFront() {
    // Presenting a hidden GtkWindow would show it; a Windows window that is hidden stays so.
    if (m_visible) {
        presentWindow(GTK_WINDOW(m_window.get()));
    }
}

void TopWindow::setKeepAbove(bool above) {
    gtk_window_set_keep_above(GTK_WINDOW(m_window.get()), above ? TRUE : FALSE);
}

void TopWindow::requestAttention(bool on, bool untilActive) {
    m_attentionUntilActive = on && untilActive;
    gtk_window_set_urgency_hint(GTK_WINDOW(m_window.get()), on ? TRUE : FALSE);
}

bool TopWindow::active() const {
    return gtk_window_is_active(GTK_WINDOW(m_window.get())) == TRUE;
}

gboolean TopWindow::onFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* window = static_cast<TopWindow*>(self);
    if (window->m_attentionUntilActive) {
        window->requestAttention(false, false);
    }
    // The window manager gives a top-level window the focus when it makes it the active one,
    // whoever asked for it: the client, the user, the dock.
    platform::common::WindowSlots::send(window->m_hWnd, toolkit::WM_ACTIVATE, toolkit::WA_ACTIVE,
                                        0);
    return FALSE;
}

void TopWindow::setTimer(toolkit::UINT id, toolkit::UINT intervalMs) {
    auto* tick = new TimerTick{m_hWnd, id};
    m_timers[id].reset(
        g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, &TopWindow::onTimer, tick,
                           [](gpointer data) { delete static_cast<TimerTick*>(data); }));
}

void TopWindow::killTimer(toolkit::UINT id) {
    m_timers.erase(id);
}

gboolean TopWindow::onTimer(gpointer data) {
    // The tick belongs to the source, not to the window: the handler may kill the timer or
    // destroy the window, and GLib frees the tick only after this dispatch.
    const TimerTick tick = *static_cast<TimerTick*>(data);
    platform::common::WindowSlots::send(tick.hWnd, toolkit::WM_TIMER, tick.id, 0);
    return G_SOURCE_CONTINUE;
}

toolkit::LRESULT TopWindow::defaultProc(toolkit::UINT, toolkit::WPARAM, toolkit::LPARAM) {
    return 0;
}

gboolean TopWindow::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
    // The close box is a request: the toolkit decides, and GTK must not destroy the window.
    const toolkit::HWND hWnd = static_cast<TopWindow*>(self)->m_hWnd;
    platform::common::WindowSlots::send(hWnd, toolkit::WM_CLOSE, 0, 0);
    return TRUE;
}

gboolean TopWindow::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<TopWindow*>(self);
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) || !window->m_visible ||
        (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN)) {
        return FALSE;
    }
    const int reported = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) ? 1 : 0;
    if (window->m_requestedState) {
        if (*window->m_requestedState == reported) {
            window->m_requestedState.reset();
        }
        return FALSE;
    }
    if (reported != window->m_state) {
        // The window manager minimised or restored it: the title-bar button, the taskbar.
        window->changeState(reported);
    }
    return FALSE;
}

gboolean TopWindow::onConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    static_cast<TopWindow*>(self)->updateFrame();
    return FALSE;
}

void TopWindow::updateFrame() {
    GdkWindow* gdkWindow = gtk_widget_get_window(m_window.get());
    if (!gdkWindow || !gdk_window_is_visible(gdkWindow)) {
        return;
    }
    GdkRectangle outer;
    gdk_window_get_frame_extents(gdkWindow, &outer);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gdkWindow, &x, &y);
    const int width = gdk_window_get_width(gdkWindow);
    const int height = gdk_window_get_height(gdkWindow);
    if (outer.width >= width && outer.height >= height) {
        g_decoration = {x - outer.x, y - outer.y, outer.x + outer.width - x - width,
                        outer.y + outer.height - y - height};
    }
    m_frame = {outer.x, outer.y, outer.width, outer.height};
}

} // namespace platform::gtk
