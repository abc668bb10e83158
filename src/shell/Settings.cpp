/*
 * Keeps a window's position in the "Position" section of an INI file through the Windows profile
 * functions. SavePosition writes the left and top edges as text in twips, and ReadPosition reads
 * them back, with 0 for a value that is missing or not a number.
 */
#include "Settings.h"

#include "toolkit/Form.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"

#include <array>

namespace shell {

namespace {

constexpr tk::DWORD kBufferSize = 255;

float readEdge(const std::string& key, const std::string& ansiPath) {
    tk::System& sys = tk::system();
    std::array<char, kBufferSize> buffer{};
    // A missing file, section or key yields the default "0", so a first start reads position 0, 0.
    sys.GetPrivateProfileStringA("Position", key.c_str(), "0", buffer.data(), kBufferSize,
                                 ansiPath.c_str());
    // The text up to the first NUL; anything that is not a number counts as 0.
    const std::string value = sys.fromAnsi(buffer.data());
    return tk::text::toSingle(value).value_or(0.0f);
}

} // namespace

void WriteIni(const std::string& section, const std::string& key, const std::string& value,
              const std::string& path) {
    tk::System& sys = tk::system();
    sys.WritePrivateProfileStringA(sys.toAnsi(section).c_str(), sys.toAnsi(key).c_str(),
                                   sys.toAnsi(value).c_str(), sys.toAnsi(path).c_str());
}

void SavePosition(tk::Form& window, const std::string& path) {
    // A minimised or maximised frame is not the window's normal place, so the pair saved earlier
    // stays in the file.
    if (window.windowState() != 0) {
        return;
    }
    WriteIni("Position", "Left", tk::text::fromSingle(window.left()), path);
    WriteIni("Position", "Top", tk::text::fromSingle(window.top()), path);
}

Position ReadPosition(const std::string& path) {
    const std::string ansiPath = tk::system().toAnsi(path);
    Position position;
    position.left = readEdge("Left", ansiPath);
    position.top = readEdge("Top", ansiPath);
    return position;
}

} // namespace shell
