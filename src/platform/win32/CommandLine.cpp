#include "CommandLine.h"

namespace platform::win32 {

namespace {

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

} // namespace

std::wstring_view argumentsOf(std::wstring_view commandLine) {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        // A quoted name ends at the next quote, whatever follows it.
        const std::size_t close = commandLine.find(L'"', 1);
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    } else {
        while (i < commandLine.size() && !isBlank(commandLine[i])) {
            ++i;
        }
    }
    while (i < commandLine.size() && isBlank(commandLine[i])) {
        ++i;
    }
    return commandLine.substr(i);
}

} // namespace platform::win32
