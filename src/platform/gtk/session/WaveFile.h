#pragma once

// The sound of a RIFF WAVE file of plain PCM (8, 16, 24 or 32 bits, or 32-bit floats), read
// whole into memory: what the sound server is given to play. The client's sounds are short
// files of its own folder; a file of another kind, or one whose chunks run past its end, is
// no sound.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::gtk {

struct WaveFile {
    enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32 };

    Encoding encoding = Encoding::Signed16;
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    // The samples as they stand in the file (little-endian), whole frames only.
    std::string samples;

    // The sound in the bytes of a file; nothing when they hold no sound this can play.
    static std::optional<WaveFile> parse(std::string bytes);
};

} // namespace platform::gtk
