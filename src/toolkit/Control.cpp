/*
 * Ties controls to their form and converts twips to whole pixels at the platform's scale.
 */
#include "Control.h"

#include "Form.h"
#include "Platform.h"

#include <cmath>

namespace toolkit {

// Registering stores the pointer and hands out the id; create runs later, at the form's next load.
Control::Control(Form& owner) : m_owner(owner), m_id(owner.addControl(*this)) {}

Control::~Control() {
    m_owner.removeControl(*this);
}

NativeWindow& Control::ownerWindow() {
    return m_owner.native();
}

PixelRect PlacedControl::bounds() const {
    return twipsToPixels(m_left, m_top, m_width, m_height);
}

int twipsToPixelsX(float twips) {
    // Rounds to the nearest pixel: at 15 twips per pixel, 1000 twips are 66.67 and give 67.
    return static_cast<int>(std::lround(twips / platform().twipsPerPixelX()));
}

int twipsToPixelsY(float twips) {
    return static_cast<int>(std::lround(twips / platform().twipsPerPixelY()));
}

PixelRect twipsToPixels(int left, int top, int width, int height) {
    return {twipsToPixelsX(static_cast<float>(left)), twipsToPixelsY(static_cast<float>(top)),
            twipsToPixelsX(static_cast<float>(width)), twipsToPixelsY(static_cast<float>(height))};
}

} // namespace toolkit
