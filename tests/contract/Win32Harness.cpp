// The contract suite's harness for the Win32 platform, run under Wine or on Windows: the real
// message loop in real time, and the contract HTTP server that the test script starts on
// loopback and names in ORVANEKF_CONTRACT_BASE.

#include "ContractHarness.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace toolkit::test {

namespace {

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::filesystem::path freshFolder() {
    static unsigned serial = 0;
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    std::filesystem::path folder = temp;
    folder /= L"orvanekf-contract-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++serial);
    std::filesystem::create_directories(folder);
    return folder;
}

class Win32Harness final : public ContractHarness {
public:
    Win32Harness() : m_folder(freshFolder()) { toolkit::installPlatform(&m_platform); }

    ~Win32Harness() override {
        toolkit::installPlatform(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    toolkit::Platform& platform() override { return m_platform; }
    void pump(int ms) override { m_platform.pump(static_cast<DWORD>(ms)); }

    std::string httpBase() override {
        const char* base = std::getenv("ORVANEKF_CONTRACT_BASE");
        if (!base || !*base) {
            ADD_FAILURE() << "ORVANEKF_CONTRACT_BASE names no contract server; run the suite "
                             "through tests/wine/run-wine-gtest.sh";
            return refusedUrl();
        }
        return base;
    }

    std::string refusedUrl() override { return "http://127.0.0.1:9/"; }

    void post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
              toolkit::LPARAM lParam) override {
        PostMessageW(platform::win32::systemWindow(hWnd), msg, wParam, lParam);
    }

    std::string folder() override { return platform::win32::fromWide(m_folder.wstring()); }

    // Debian has no HTML engine for Wine's browser: requests go out, but no page is shown.
    bool rendersPages() override { return !underWine(); }

private:
    platform::win32::Win32Platform m_platform;
    std::filesystem::path m_folder;
};

} // namespace

std::unique_ptr<ContractHarness> makeHarness() {
    return std::make_unique<Win32Harness>();
}

} // namespace toolkit::test
