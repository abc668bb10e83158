#include "Form.h"

#include "Control.h"
#include "Menu.h"
#include "Platform.h"

#include <algorithm>
#include <exception>

namespace toolkit {

namespace {

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// Builds a bit set: left 1, right 2, middle 4, so left and middle held together give 5.
std::int16_t mouseButtons(WPARAM keys) {
    std::int16_t button = 0;
    if (keys & MK_LBUTTON) {
        button |= 1;
    }
    if (keys & MK_RBUTTON) {
        button |= 2;
    }
    if (keys & MK_MBUTTON) {
        button |= 4;
    }
    return button;
}

std::int16_t shiftState(WPARAM keys) {
    std::int16_t shift = 0;
    if (keys & MK_SHIFT) {
        shift |= 1;
    }
    if (keys & MK_CONTROL) {
        shift |= 2;
    }
    return shift;
}

} // namespace

Form::Form(FormSpec spec) : m_spec(std::move(spec)) {}

Form::~Form() = default;

UINT Form::addControl(Control& control) {
    m_controls.push_back(&control);
    // Ids start at 1 and are not reused after a control is removed, so they stay unique within the
    // form.
    return m_nextControlId++;
}

void Form::removeControl(Control& control) {
    std::erase(m_controls, &control);
}

void Form::load() {
    if (m_window) {
        return;
    }
    WindowSpec spec{m_spec.caption, twipsToPixelsX(static_cast<float>(m_spec.clientWidthTwips)),
                    twipsToPixelsY(static_cast<float>(m_spec.clientHeightTwips)), m_spec.icon};
    m_window = platform().createWindow(spec, *this);
    for (Control* control : m_controls) {
        control->create(*m_window);
    }
    // m_window is already set here, so a handler that uses the form does not start a second load.
    onLoad();
}

NativeWindow& Form::native() {
    load();
    return *m_window;
}

void Form::show() {
    native().show();
}

void Form::hide() {
    native().hide();
}

void Form::unload() {
    // Tested directly, since native() would load the form merely to close it.
    if (m_window) {
        closeRequest(vbFormCode);
    }
}

bool Form::closeRequest(std::int16_t unloadMode) {
    std::int16_t cancel = 0;
    onQueryUnload(cancel, unloadMode);
    if (cancel != 0) {
        return false;
    }
    onUnload(cancel);
    // Nothing has been destroyed yet, so a cancel in either event leaves the form loaded.
    if (cancel != 0) {
        return false;
    }
    destroyWindow();
    return true;
}

void Form::destroyWindow() {
    // Reverse of creation order, and before the window, since the native parts were made for it.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        (*it)->destroy();
    }
    m_window.reset();
}

void Form::setClientSize(int widthTwips, int heightTwips) {
    // Kept for the next load too, as a size set at run time stays with the form.
    m_spec.clientWidthTwips = widthTwips;
    m_spec.clientHeightTwips = heightTwips;
    native().setClientSize(twipsToPixelsX(static_cast<float>(widthTwips)),
                           twipsToPixelsY(static_cast<float>(heightTwips)));
}

int Form::windowState() {
    return native().windowState();
}

void Form::setWindowState(int state) {
    native().setWindowState(state);
}

std::string Form::caption() {
    return native().caption();
}

void Form::setCaption(const std::string& text) {
    native().setCaption(text);
}

float Form::left() {
    return static_cast<float>(native().frame().x) * platform().twipsPerPixelX();
}

float Form::top() {
    return static_cast<float>(native().frame().y) * platform().twipsPerPixelY();
}

void Form::setLeft(float twips) {
    // move takes both coordinates, so the current y is passed back unchanged.
    native().move(twipsToPixelsX(twips), native().frame().y);
}

void Form::setTop(float twips) {
    native().move(native().frame().x, twipsToPixelsY(twips));
}

float Form::width() {
    return static_cast<float>(native().frame().width) * platform().twipsPerPixelX();
}

float Form::height() {
    return static_cast<float>(native().frame().height) * platform().twipsPerPixelY();
}

bool Form::visible() {
    return native().visible();
}

HWND Form::hWnd() {
    return native().handle();
}

HICON Form::icon() {
    load();
    return platform().icon(m_spec.icon);
}

void Form::bringToFront() {
    native().bringToFront();
}

void Form::popupMenu(Menu& menu) {
    menu.popup();
}

void Form::raise(const std::function<void()>& event) {
    try {
        event();
    } catch (const std::exception&) {
        // An event without an error trap of its own must not end a client that lives in the
        // tray: the error is dropped and the message loop goes on.
    }
}

LRESULT Form::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // With no window there is nothing to handle, and a handler that called native() here would
    // load the form again.
    if (!m_window) {
        return 0;
    }
    switch (msg) {
    case WM_CLOSE:
        // The toolkit decides about the window itself; the platform's default would destroy it
        // behind the client's back.
        raise([this] { closeRequest(vbFormControlMenu); });
        return 0;
    case WM_SIZE:
        raise([this] { onResize(); });
        return 0;
    case WM_MOUSEMOVE: {
        // The low 16 bits of lParam are x and the next 16 are y, in client pixels; at 15 twips per
        // pixel, 20 becomes 300.
        const float x = static_cast<float>(loWord(lParam)) * platform().twipsPerPixelX();
        const float y = static_cast<float>(loWord(lParam >> 16)) * platform().twipsPerPixelY();
        raise([&] { onMouseMove(mouseButtons(wParam), shiftState(wParam), x, y); });
        return 0;
    }
    default:
        break;
    }
    for (Control* control : m_controls) {
        try {
            if (control->dispatch(msg, wParam, lParam)) {
                return 0;
            }
        } catch (const std::exception&) {
            // The control's event raised it: the message was the control's, and the error is
            // dropped as for every other event.
            return 0;
        }
    }
    LRESULT result = 0;
    // Stays false when the handler throws, so the message still reaches the default procedure.
    bool handled = false;
    raise([&] { handled = onOtherMessage(msg, wParam, lParam, result); });
    if (handled) {
        return result;
    }
    // A handler above may have unloaded the form, so the window is checked again.
    return m_window ? m_window->defaultProc(msg, wParam, lParam) : 0;
}

} // namespace toolkit
