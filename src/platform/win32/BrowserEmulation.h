#pragma once

// The document mode of the system's WebBrowser control in this program.
//
// Left to itself, the control shows every page in the oldest compatibility mode it has (it
// announces itself as "MSIE 7.0"), and a current help desk's pages lose their layout and
// scripts. A program opts into the current mode for itself with a value named after its own
// executable file under the user's FeatureControl key; no administrator is needed for it.
// The control reads the value once, when the first browser of the process loads its engine,
// so the platform asks for the mode at start-up, before it makes any browser.
//
// Called on the user-interface thread. A value that is already there is the administrator's
// or the user's own choice and stands, whatever it holds.

#include "WinApi.h"

#include <string>

namespace platform::win32 {

// The key under HKEY_CURRENT_USER whose values name executables.
inline constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

// The current engine's own document mode for every page, whatever the page declares (11001:
// the engine's version, 11, in its "edge" form).
inline constexpr DWORD kModernBrowserMode = 11001;

// The file name of the running executable ("Orvanekf.exe"): the name the control looks up.
std::wstring executableFileName();

// Writes kModernBrowserMode as a DWORD value named `executable` under kBrowserEmulationKey
// (making the key if it is missing) when no value of that name exists. True when it wrote the
// value; false when one was there already or the registry refused, which leaves the control in
// its old mode and the client otherwise as it was.
bool requestModernBrowserMode(const std::wstring& executable);

} // namespace platform::win32
