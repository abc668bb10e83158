#pragma once

// A fresh Win32 platform for each test, installed for the toolkit, with the real message loop
// and a folder of its own: the contract suite's Win32 harness, which the platform's tests share
// as the GTK platform's tests share theirs. They run under Wine in a virtual desktop, like the
// contract suite.

#include "Win32Harness.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace platform::win32::test {

using toolkit::test::underWine;

class Win32Fixture : public ::testing::Test {
protected:
    // Runs the message loop until `done` holds or `timeoutMs` has passed; returns done().
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return m_harness.pumpUntil(done, timeoutMs);
    }
    void pump(int ms) { m_harness.pump(ms); }
    // The contract server that the test script starts for the tests.
    std::string httpBase() { return m_harness.httpBase(); }

    // A path in the test's own folder, in the client's form.
    std::string pathOf(const std::string& name) const;
    // Copies a file of the project's assets into the test's folder and returns its path there.
    std::string copyAsset(const std::string& name);

private:
    // First, so that it is made before the members below that refer to it.
    toolkit::test::Win32Harness m_harness;

protected:
    Win32Platform& platform = m_harness.win32();
    const std::filesystem::path& folder = m_harness.folderPath();
};

} // namespace platform::win32::test
