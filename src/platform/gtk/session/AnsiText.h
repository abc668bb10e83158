#pragma once

// The ANSI code page of the Linux platform is UTF-8. Converting to it and back keeps every
// well-formed character as it is and turns each byte that is not part of one into "?", as the
// system's own conversion does with a character that its code page lacks.

#include <string>
#include <string_view>

namespace platform::gtk {

std::string wellFormedUtf8(std::string_view bytes);

} // namespace platform::gtk
