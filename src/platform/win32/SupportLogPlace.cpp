/*
 * Finds the log's path in the user's local application data, takes the local time with its UTC
 * offset, and names the Windows version. The functions share no state; the offset comes from one
 * instant, held in two forms and subtracted.
 */
#include "SupportLogPlace.h"

#include "WideText.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace platform::win32 {

namespace {

// FILETIME counts 100 ns.
constexpr long long kFileTimePerMinute = 60LL * 10'000'000LL;

// Counting minutes from one fixed start lets two times be subtracted across midnight or a year's
// end.
long long minutesOf(const SYSTEMTIME& time) {
    FILETIME file{};
    SystemTimeToFileTime(&time, &file);
    const long long ticks = static_cast<long long>(
        (static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
    return ticks / kFileTimePerMinute;
}

} // namespace

std::string supportLogFile() {
    PWSTR folder = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    std::string path;
    if (SUCCEEDED(result) && folder) {
        path = fromWide(std::wstring(folder) + L"\\Orvanekf\\Orvanekf.log");
    }
    // The shell's memory is given back even when the call failed.
    CoTaskMemFree(folder);
    return path;
}

platform::common::LocalTime localNow() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    // Starting as a copy of UTC, it still holds a valid time, with offset 0, if the conversion
    // leaves it unwritten.
    SYSTEMTIME local = utc;
    // The zone's rule for that very moment, daylight saving time included.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    // Local 00:30 against UTC 22:30 the day before gives 120; zones behind UTC give a negative
    // offset.
    return {local.wYear,
            local.wMonth,
            local.wDay,
            local.wHour,
            local.wMinute,
            local.wSecond,
            static_cast<int>(minutesOf(local) - minutesOf(utc))};
}

std::string platformLine() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    return "platform: Windows " + std::to_string(version.dwMajorVersion) + "." +
           std::to_string(version.dwMinorVersion) + "." + std::to_string(version.dwBuildNumber);
}

} // namespace platform::win32
