// The resources that every executable of the platform carries: the two icons, the version and
// the manifest (common controls 6, system DPI awareness).

#include "Win32Fixture.h"

#include <cwctype>
#include <string>

namespace platform::win32::test {
namespace {

// Reads from the running executable, which is what the null module means. Without the resource the
// result is empty, so the searches in the manifest test fail one by one instead of reading through
// a null pointer.
std::string manifest() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) {
        return {};
    }
    const auto* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    // Resource bytes carry no terminating NUL, so the length has to come from SizeofResource. The
    // memory belongs to the loaded module and is not freed here.
    return std::string(data, SizeofResource(nullptr, found));
}

TEST(Resources, TheIconsComeFirstAsOneAndTwo) {
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(2), RT_GROUP_ICON), nullptr);
}

TEST(Resources, TheManifestAsksForCommonControlsSixAndSystemDpiAwareness) {
    const std::string text = manifest();
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(text.find("<dpiAware"), std::string::npos);

    // The system took the manifest: the common controls in the process are those of the
    // version 6 assembly, from the side-by-side store.
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    // GetModuleHandleW finds only a library that is already loaded, so a null here means that the
    // process has no common controls at all.
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(controls, path, MAX_PATH);
    std::wstring loaded = path;
    // The search below is case-sensitive and its pattern is lower case, while the path may come in
    // mixed case.
    for (wchar_t& c : loaded) {
        c = static_cast<wchar_t>(towlower(c));
    }
    // The pattern stops after "6.0.", which leaves the build numbers in the folder's name open.
    EXPECT_NE(loaded.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
              std::wstring::npos)
        << fromWide(loaded);
}

TEST(Resources, TheVersionNamesTheProduct) {
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module, &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(module, 0, size, block.data()));
    wchar_t* product = nullptr;
    UINT length = 0;
    // The pointer returned leads into block, so block must outlive product and fixed.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\080404b0\\ProductName",
                               reinterpret_cast<void**>(&product), &length));
    EXPECT_STREQ(product, L"Orvanekf");
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

} // namespace
} // namespace platform::win32::test
