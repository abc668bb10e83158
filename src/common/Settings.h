#pragma once

// The settings file: the login window's position, section "Position", keys "Left" and "Top",
// in twips, through the system's profile functions.

#include <string>

namespace toolkit {
class Form;
}

namespace common {

// Writes one value into a profile file.
void WriteIni(const std::string& section, const std::string& key, const std::string& value,
              const std::string& path);

// Writes the window's position, but only while the window is in its normal state.
void SavePosition(toolkit::Form& window, const std::string& path);

struct Position {
    float left = 0;
    float top = 0;
};

// Reads the stored position; a missing file, section or key, or a value that is not a number,
// gives 0 for that edge.
Position ReadPosition(const std::string& path);

} // namespace common
