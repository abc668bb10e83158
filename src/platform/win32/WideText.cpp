/*
 * Converts text between UTF-16 and a code page, UTF-8 among them. The public functions only pick
 * the code page; decode and encode each call the system twice, first to measure and then to fill a
 * string of that size.
 */
#include "WideText.h"

namespace platform::win32 {

namespace {

std::wstring decode(std::string_view text, UINT codePage) {
    // The system call treats a length of 0 as an error, so empty text is answered before it.
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
    return wide;
}

std::string encode(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) {
        return {};
    }
    // UTF-8 and UTF-7 take no default character; every other code page gets the "?" that the
    // system's own conversion puts in for a character it lacks.
    const bool takesDefault =
        codePage != CP_UTF8 && codePage != CP_UTF7 && !(codePage == CP_ACP && GetACP() == CP_UTF8);
    // A non-null default character would make a UTF-8 conversion fail and measure 0.
    const char* defaultChar = takesDefault ? "?" : nullptr;
    const int length = static_cast<int>(wide.size());
    // The result counts bytes, not characters: a lone "é" is one UTF-16 unit but measures 2 in
    // UTF-8.
    const int needed =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, defaultChar, nullptr);
    std::string text(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), needed, defaultChar,
                        nullptr);
    return text;
}

} // namespace

std::wstring toWide(std::string_view utf8) {
    return decode(utf8, CP_UTF8);
}

std::string fromWide(std::wstring_view wide) {
    return encode(wide, CP_UTF8);
}

std::string toCodePage(std::wstring_view wide, UINT codePage) {
    return encode(wide, codePage);
}

std::wstring fromCodePage(std::string_view text, UINT codePage) {
    return decode(text, codePage);
}

} // namespace platform::win32
