#pragma once

// A fresh Win32 platform for each test, installed for the toolkit, with the real message loop
// and a folder of its own. The platform's tests run under Wine in a virtual desktop, like the
// contract suite.

#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace platform::win32::test {

class Win32Fixture : public ::testing::Test {
protected:
    Win32Fixture();
    ~Win32Fixture() override;

    // Runs the message loop until `done` holds or `timeoutMs` has passed; returns done().
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
    void pump(int ms) { platform.pump(static_cast<DWORD>(ms)); }

    // A path in the test's own folder, in the client's form.
    std::string pathOf(const std::string& name) const;
    // Copies a file of the project's assets into the test's folder and returns its path there.
    std::string copyAsset(const std::string& name);

    Win32Platform platform;
    std::filesystem::path folder;
};

// True when the tests run under Wine rather than on Windows.
bool underWine();

} // namespace platform::win32::test
