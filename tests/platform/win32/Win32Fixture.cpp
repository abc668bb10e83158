#include "Win32Fixture.h"

namespace platform::win32::test {

namespace {

std::filesystem::path freshFolder() {
    static unsigned serial = 0;
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    std::filesystem::path path = temp;
    path /= L"orvanekf-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial);
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

Win32Fixture::Win32Fixture() : folder(freshFolder()) {
    toolkit::installPlatform(&platform);
}

Win32Fixture::~Win32Fixture() {
    toolkit::installPlatform(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool Win32Fixture::pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs && !done(); waited += 10) {
        pump(10);
    }
    return done();
}

std::string Win32Fixture::pathOf(const std::string& name) const {
    return fromWide((folder / toWide(name)).wstring());
}

std::string Win32Fixture::copyAsset(const std::string& name) {
    // The build puts the assets beside the test executable, as beside the client.
    const std::filesystem::path source = toWide(platform.appPath() + "\\" + name);
    const std::filesystem::path target = folder / toWide(name);
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
    return fromWide(target.wstring());
}

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace platform::win32::test
