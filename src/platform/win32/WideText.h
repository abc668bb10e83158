#pragma once

// Text between the client's UTF-8, the system's UTF-16 and its code pages. Lengths are always
// passed explicitly, so a NUL inside a text (the tray tip carries one) is converted like any
// other character.

#include "WinApi.h"

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring toWide(std::string_view utf8);
std::string fromWide(std::wstring_view wide);

// A character that the code page lacks becomes its default character, "?".
std::string toCodePage(std::wstring_view wide, UINT codePage);
std::wstring fromCodePage(std::string_view text, UINT codePage);

} // namespace platform::win32
