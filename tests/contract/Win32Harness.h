#pragma once

// The contract suite's harness for the Win32 platform, which the platform's own tests
// (tests/platform/win32) build on as well: the real message loop in real time, a folder of its
// own, and the contract HTTP server that the test script starts on loopback and names in
// ORVANEKF_CONTRACT_BASE (its HTTPS side with a certificate nobody trusts in
// ORVANEKF_CONTRACT_BASE_TLS).
//
// Contract: one harness at a time, on the user-interface thread; it installs its platform for
// the toolkit when it is made and uninstalls it, and removes its folder, when it goes.

#include "ContractHarness.h"
#include "platform/win32/Win32Platform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace toolkit::test {

class Win32Harness final : public ContractHarness {
public:
    Win32Harness();
    ~Win32Harness() override;

    toolkit::Platform& platform() override { return m_platform; }
    void pump(int ms) override;
    std::string httpBase() override;
    std::string refusedUrl() override { return "http://127.0.0.1:9/"; }
    std::string untrustedHttpsBase() override;
    void post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
              toolkit::LPARAM lParam) override;
    Geometry geometry(toolkit::Form& form, toolkit::WebBrowser& browser) override;
    std::string folder() override;
    std::string registryKeyWith(const std::vector<RegistryEntry>& values) override;
    bool rendersPages() override;
    std::vector<std::string> desktopOpened() override;
    bool reportsBrokenChunking() override;
    // Wine's own control, which has no HTML engine on Debian, shows no page to report.
    bool raisesBrowserEvents() override { return rendersPages(); }

    platform::win32::Win32Platform& win32() { return m_platform; }
    const std::filesystem::path& folderPath() const { return m_folder; }

private:
    platform::win32::Win32Platform m_platform;
    std::filesystem::path m_folder;
    std::wstring m_registryKey; // under HKEY_CURRENT_USER; "" until a test makes one
};

// True when the tests run under Wine rather than on Windows.
bool underWine();

} // namespace toolkit::test
