#pragma once

// The console's zoom in the settings file: section "Console", key "Zoom", in percent, written
// through the profile functions as the position is, so every other line of the file stays.

#include <string>

namespace common {

// The stored zoom, within kZoomMin..kZoomMax (toolkit/Zoom.h); 100 for a missing file, section
// or key, or a value that is not a whole number.
int ReadConsoleZoom(const std::string& path);
void WriteConsoleZoom(int percent, const std::string& path);

} // namespace common
