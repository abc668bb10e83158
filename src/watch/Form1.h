#pragma once

#include "toolkit/Form.h"

namespace watch {

// A window that is never shown: it only holds the alternate (grey) icon of the blinking. It is
// loaded, hidden, the first time its icon is read.
class Form1 : public toolkit::Form {
public:
    // Nobody sees its size; it is the toolkit's size for a new form.
    static constexpr int kClientWidth = 4800;
    static constexpr int kClientHeight = 3600;

    Form1() : toolkit::Form({"Form1", kClientWidth, kClientHeight, toolkit::IconId::Alternate}) {}
};

} // namespace watch
