#include "ConsoleZoom.h"

#include "Settings.h"
#include "toolkit/Platform.h"
#include "toolkit/Text.h"
#include "toolkit/Zoom.h"

#include <array>
#include <charconv>

namespace common {

namespace {

constexpr toolkit::DWORD kBufferSize = 255;

} // namespace

int ReadConsoleZoom(const std::string& path) {
    toolkit::System& sys = toolkit::system();
    std::array<char, kBufferSize> buffer{};
    sys.GetPrivateProfileStringA("Console", "Zoom", "", buffer.data(), kBufferSize,
                                 sys.toAnsi(path).c_str());
    const std::string value = toolkit::text::trim(sys.fromAnsi(buffer.data()));
    int percent = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), percent);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
        return toolkit::kZoomNormal;
    }
    return toolkit::clampedZoom(percent);
}

void WriteConsoleZoom(int percent, const std::string& path) {
    WriteIni("Console", "Zoom", std::to_string(percent), path);
}

} // namespace common
