#include "Win32Fixture.h"

namespace platform::win32::test {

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

} // namespace platform::win32::test
