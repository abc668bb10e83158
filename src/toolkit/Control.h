#pragma once

// A control on a form. Its native part exists while the form is loaded: the form creates it
// right after its window, in the order the controls were declared, and destroys it before the
// window when it unloads. Values a control is given at design time come back at every load.

#include "Native.h"
#include "Types.h"

namespace toolkit {

class Form;

class Control {
public:
    explicit Control(Form& owner);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& owner() const { return m_owner; }

protected:
    // Loads the owner form when it is not loaded, as any use of a control does.
    NativeWindow& ownerWindow();
    // An id unique among the owner's controls, for timers and menu commands.
    UINT id() const { return m_id; }

private:
    friend class Form;
    virtual void create(NativeWindow& window) = 0;
    virtual void destroy() = 0;
    // Gives the control a message of its window; true when it was the control's.
    virtual bool dispatch(UINT /*msg*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return false; }

    Form& m_owner;
    UINT m_id;
};

// A control with a place on its form, given in twips from the client area's top-left corner.
class PlacedControl : public Control {
public:
    PlacedControl(Form& owner, int left, int top, int width, int height)
        : Control(owner), m_left(left), m_top(top), m_width(width), m_height(height) {}

protected:
    // The place in pixels on the current screen.
    PixelRect bounds() const;
    // A new place in twips, kept for the next load too.
    void setPlace(int left, int top, int width, int height) {
        m_left = left;
        m_top = top;
        m_width = width;
        m_height = height;
    }

private:
    int m_left, m_top, m_width, m_height;
};

// Converts a length in twips to pixels on the current screen.
int twipsToPixelsX(float twips);
int twipsToPixelsY(float twips);
PixelRect twipsToPixels(int left, int top, int width, int height);

} // namespace toolkit
