#include "BrowserEmulation.h"

#include "Handles.h"
#include "ModulePath.h"

namespace platform::win32 {

std::wstring executableFileName() {
    const std::wstring path = executablePath();
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool requestModernBrowserMode(const std::wstring& executable) {
    if (executable.empty()) {
        return false;
    }
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const UniqueRegistryKey key(opened);
    // Any value of that name counts as a choice made, whatever its type or number: only a
    // missing one is the program's to fill.
    if (RegQueryValueExW(key.get(), executable.c_str(), nullptr, nullptr, nullptr, nullptr) !=
        ERROR_FILE_NOT_FOUND) {
        return false;
    }
    const DWORD mode = kModernBrowserMode;
    return RegSetValueExW(key.get(), executable.c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&mode), sizeof mode) == ERROR_SUCCESS;
}

} // namespace platform::win32
