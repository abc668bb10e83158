#pragma once

#include "toolkit/Form.h"

namespace watch {

// A window that is never shown: it only holds the alternate (grey) icon of the blinking. It is
// loaded, hidden, the first time its icon is read.
class Form1 : public toolkit::Form {
public:
    Form1() : toolkit::Form({"Form1", 4800, 3600, toolkit::IconId::Alternate}) {}
};

} // namespace watch
