#pragma once

// A top-level window of the client, the way the client's code sees it: loaded or not, shown or
// hidden, with a caption, a position in twips, a window state and the events Load, QueryUnload,
// Unload, Resize and MouseMove.
//
// Contract:
// - User-interface thread only. A Form lives as long as the program; its native window exists
//   only while it is loaded.
// - Using a form that is not loaded (any property or method but isLoaded() and unload()) loads
//   it first, hidden, and runs its Load.
// - Every message of the window passes through its procedure slot. The toolkit's own procedure,
//   at the end of the chain, turns WM_CLOSE into QueryUnload and Unload, WM_SIZE into Resize,
//   WM_MOUSEMOVE into MouseMove (coordinates in twips), WM_TIMER into the timer's event,
//   WM_COMMAND into a menu item's Click and WM_INITMENUPOPUP into the top menu's Click.
// - An error that escapes an event raised from a message is dropped there, quietly, and the
//   message loop goes on. Load, raised by the call that loads the form, passes its error on to
//   that call.

#include "Native.h"
#include "Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace toolkit {

class Control;
class Timer;
class Menu;

// The reason a close request names, as QueryUnload receives it.
inline constexpr std::int16_t vbFormControlMenu = 0; // the close box or the system menu
inline constexpr std::int16_t vbFormCode = 1;        // the client unloaded the form

struct FormSpec {
    std::string caption;
    int clientWidthTwips = 0;
    int clientHeightTwips = 0;
    IconId icon = IconId::Normal;
};

class Form : private WindowSink {
public:
    explicit Form(FormSpec spec);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    bool isLoaded() const { return m_window != nullptr; }
    void load();
    void show();
    void hide();
    // Raises QueryUnload (reason: the client's code), then Unload; where neither cancels,
    // the window and its controls are destroyed.
    void unload();

    int windowState();
    void setWindowState(int state);
    std::string caption();
    void setCaption(const std::string& text);
    float left();
    float top();
    void setLeft(float twips);
    void setTop(float twips);
    float width(); // outer size in twips
    float height();
    // Gives the window a client area of this size in twips, its top-left corner where it is
    // (Resize follows); the controls keep their places and sizes.
    void setClientSize(int widthTwips, int heightTwips);
    bool visible();
    HWND hWnd();
    HICON icon();
    // Puts the window in front of the others (a form that is shown already).
    void bringToFront();
    // Opens a top-level menu of this form as a popup at the mouse pointer.
    void popupMenu(Menu& menu);

    NativeWindow& native();

protected:
    virtual void onLoad() {}
    virtual void onQueryUnload(std::int16_t& /*cancel*/, std::int16_t /*unloadMode*/) {}
    virtual void onUnload(std::int16_t& /*cancel*/) {}
    virtual void onResize() {}
    virtual void onMouseMove(std::int16_t /*button*/, std::int16_t /*shift*/, float /*x*/,
                             float /*y*/) {}
    // A message the toolkit does not map to an event (a registered message, say). Return true
    // when it was handled; result is then what the procedure returns.
    virtual bool onOtherMessage(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT& /*result*/) {
        return false;
    }

private:
    friend class Control;
    UINT addControl(Control& control);
    void removeControl(Control& control);

    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Runs an event raised from a message, dropping an error that escapes it.
    void raise(const std::function<void()>& event);
    // The close request and the unload step; false when it was cancelled.
    bool closeRequest(std::int16_t unloadMode);
    void destroyWindow();

    FormSpec m_spec;
    std::unique_ptr<NativeWindow> m_window;
    std::vector<Control*> m_controls;
    UINT m_nextControlId = 1;
};

} // namespace toolkit
