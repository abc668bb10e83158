#pragma once

// Text put into a page of the client's own.

#include <string>

namespace common {

// The text with &, <, > and " written as HTML's character references, for an element's content
// or a quoted attribute value.
std::string escapedHtml(const std::string& text);

} // namespace common
