/*
 * Lets the contract suite drive real Win32 windows, browser controls, registry values and files,
 * and cleans up after each harness. Construction makes a temporary folder and then installs the
 * platform; the destructor uninstalls it and removes the folder and the registry key, whose path
 * registryKeyWith leaves in m_registryKey. The server addresses and the record of opened addresses
 * come from environment variables, and a missing one is reported as a non-fatal test failure with
 * a fallback result, so the caller still gets a usable value.
 */
#include "Win32Harness.h"

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Browser.h"
#include "toolkit/Form.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

// Outside the toolkit's namespace, where the system's HKEY_CURRENT_USER means the system's key
// and not the toolkit's number.
namespace {

// Takes the key with its values and subkeys. The result is dropped, so a key that is already gone
// does no harm.
void deleteUserKey(const std::wstring& path) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

// Opens the key if it exists, or creates it with any missing parents; values already there under
// other names stay. False means that the key could not be opened or made.
bool makeUserKey(const std::wstring& path,
                 const std::vector<toolkit::test::RegistryEntry>& values) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    for (const toolkit::test::RegistryEntry& value : values) {
        std::string data = value.data;
        // The registry expects the size of a REG_SZ value to count its terminating null, which
        // size() leaves out: "abc" goes in as 4 bytes. Other types are written byte for byte.
        if (value.type == REG_SZ) {
            data += '\0';
        }
        RegSetValueExA(key, value.name.c_str(), 0, value.type,
                       reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    }
    RegCloseKey(key);
    return true;
}

} // namespace

namespace toolkit::test {

namespace {

// The process id keeps test processes that run side by side apart, and the serial keeps harnesses
// within one process apart: the first two in process 1234 get names ending in 1234-1 and 1234-2.
std::filesystem::path freshFolder() {
    static unsigned serial = 0;
    std::wstring temp(MAX_PATH + 1, L'\0');
    // On success GetTempPathW returns the length without the null, so the resize cuts the buffer
    // down to the path itself.
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    std::filesystem::path folder = temp;
    folder /= L"orvanekf-contract-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++serial);
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// Wine's ntdll exports wine_get_version and Windows' own does not.
bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The folder is made before the platform is installed, so if that throws, no pointer to a dead
// platform stays behind.
Win32Harness::Win32Harness() : m_folder(freshFolder()) {
    toolkit::installPlatform(&m_platform);
}

Win32Harness::~Win32Harness() {
    toolkit::installPlatform(nullptr);
    if (!m_registryKey.empty()) {
        deleteUserKey(m_registryKey);
    }
    // With an error_code, remove_all reports a file it cannot delete instead of throwing, which
    // would end the process from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void Win32Harness::pump(int ms) {
    // ms must not be negative, as the cast to the unsigned DWORD would turn it into a wait of
    // weeks.
    m_platform.pump(static_cast<DWORD>(ms));
}

std::string Win32Harness::httpBase() {
    const char* base = std::getenv("ORVANEKF_CONTRACT_BASE");
    if (!base || !*base) {
        ADD_FAILURE() << "ORVANEKF_CONTRACT_BASE names no contract server; run the suite "
                         "through tests/wine/run_gtest.py";
        return refusedUrl();
    }
    return base;
}

std::string Win32Harness::untrustedHttpsBase() {
    const char* base = std::getenv("ORVANEKF_CONTRACT_BASE_TLS");
    if (!base || !*base) {
        ADD_FAILURE() << "ORVANEKF_CONTRACT_BASE_TLS names no HTTPS contract server; run the "
                         "suite through tests/wine/run_gtest.py";
        return refusedUrl();
    }
    return base;
}

void Win32Harness::post(toolkit::HWND hWnd, toolkit::UINT msg, toolkit::WPARAM wParam,
                        toolkit::LPARAM lParam) {
    // Only queues the message, so whatever a pointer in lParam refers to must live until the
    // message loop delivers it.
    PostMessageW(platform::win32::systemWindow(hWnd), msg, wParam, lParam);
}

Geometry Win32Harness::geometry(toolkit::Form& form, toolkit::WebBrowser& browser) {
    const ::HWND window = platform::win32::systemWindow(form.hWnd());
    RECT client{};
    GetClientRect(window, &client);
    const ::HWND host = dynamic_cast<platform::win32::Win32Browser&>(browser.native()).host();
    RECT placed{};
    GetWindowRect(host, &placed);
    // Turns the host's screen rectangle into the form's client coordinates, taking the RECT as two
    // points. With the client area's corner at (100, 80) on screen, a host at (110, 120) comes out
    // at (10, 40).
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&placed), 2);
    RECT outer{};
    // A hidden window leaves the outer rectangle all zeros.
    if (IsWindowVisible(window)) {
        GetWindowRect(window, &outer);
    }
    return {{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top},
            static_cast<int>(client.right),
            static_cast<int>(client.bottom),
            {placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}};
}

std::string Win32Harness::folder() {
    return platform::win32::fromWide(m_folder.wstring());
}

// Wine hands an address to the Linux desktop's xdg-open or xdg-email; tests/wine/run_gtest.py
// puts stand-ins of its own for them first on the Linux PATH, which append each address to the
// file that ORVANEKF_DESKTOP_OPENED names (a Linux path, reached through Wine's drive Z:).
std::vector<std::string> Win32Harness::desktopOpened() {
    std::vector<std::string> lines;
    const char* record = std::getenv("ORVANEKF_DESKTOP_OPENED");
    if (!record || !*record) {
        ADD_FAILURE() << "ORVANEKF_DESKTOP_OPENED names no record of the desktop's stand-ins; "
                         "run the suite through tests/wine/run_gtest.py";
        return lines;
    }
    // The record /tmp/opened becomes Z:\tmp\opened. If the file does not exist, the stream fails
    // to open and the list is empty.
    std::string path = std::string("Z:") + record;
    std::replace(path.begin(), path.end(), '/', '\\');
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Win32Harness::registryKeyWith(const std::vector<RegistryEntry>& values) {
    // The path depends only on the process id, so a second call adds its values to the same key.
    m_registryKey = L"Software\\OrvanekfContract\\" + std::to_wstring(GetCurrentProcessId());
    if (!makeUserKey(m_registryKey, values)) {
        ADD_FAILURE() << "cannot make the registry key of the test";
        return {};
    }
    return platform::win32::fromWide(m_registryKey);
}

// Debian has no HTML engine for Wine's browser: requests go out, but no page is shown. The
// tests' stand-in control (tests/wine/standin), where a run registers it, shows each page's
// title.
bool Win32Harness::rendersPages() {
    // Without a buffer, the call returns the size the value needs, null included, or 0 if the
    // variable is not set.
    return !underWine() || GetEnvironmentVariableW(L"ORVANEKF_STANDIN_JOURNAL", nullptr, 0) > 0;
}

bool Win32Harness::reportsBrokenChunking() {
    return !underWine();
}

std::unique_ptr<ContractHarness> makeHarness() {
    return std::make_unique<Win32Harness>();
}

} // namespace toolkit::test
