/*
 * Turns the bytes of a wave file into a format description and its bare samples. parse() walks the
 * chunks in file order, takes the format from "fmt " and returns at the first "data" chunk,
 * skipping others by their size. The format must come before the data, because the frame size
 * decides how much of the data is kept.
 */
#include "platform/gtk/session/WaveFile.h"

#include <string_view>

namespace platform::gtk {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The most channels the sound server takes.
constexpr std::uint16_t kMaxChannels = 32;

std::uint32_t readLittle(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // The cast to unsigned char keeps bytes above 0x7F from being sign-extended: 44 AC 00 00
        // reads as 44100.
        value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

std::optional<WaveFile::Encoding> encodingOf(std::uint16_t format, std::uint16_t bits) {
    if (format == kFormatFloat) {
        return bits == 32 ? std::optional(WaveFile::Encoding::Float32) : std::nullopt;
    }
    if (format != kFormatPcm) {
        return std::nullopt;
    }
    switch (bits) {
    case 8:
        return WaveFile::Encoding::Unsigned8;
    case 16:
        return WaveFile::Encoding::Signed16;
    case 24:
        return WaveFile::Encoding::Signed24;
    case 32:
        return WaveFile::Encoding::Signed32;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<WaveFile> WaveFile::parse(std::string bytes) {
    const std::string_view all(bytes);
    if (all.size() < 12 || all.substr(0, 4) != "RIFF" || all.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::optional<WaveFile> sound;
    std::size_t frameBytes = 0;
    std::size_t at = 12;
    // The subtraction cannot wrap: at starts at 12 in a file of at least 12 bytes, and the check
    // at the loop's end keeps it within the size.
    while (all.size() - at >= 8) {
        const std::string_view id = all.substr(at, 4);
        const std::size_t size = readLittle(all, at + 4, 4);
        const std::size_t body = at + 8;
        // Compared with what is left rather than by adding, so a huge size cannot overflow the
        // sum.
        if (size > all.size() - body) {
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            std::uint16_t format = std::uint16_t(readLittle(all, body, 2));
            const std::uint16_t channels = std::uint16_t(readLittle(all, body + 2, 2));
            const std::uint32_t rate = readLittle(all, body + 4, 4);
            const std::uint16_t bits = std::uint16_t(readLittle(all, body + 14, 2));
            // An extensible header names its real format in the first two bytes of its
            // sub-format's GUID.
            if (format == kFormatExtensible && size >= 40) {
                format = std::uint16_t(readLittle(all, body + 24, 2));
            }
            const auto encoding = encodingOf(format, bits);
            if (!encoding || channels == 0 || channels > kMaxChannels || rate == 0) {
                return std::nullopt;
            }
            sound = WaveFile{*encoding, rate, std::uint8_t(channels), {}};
            // Never zero, as channels is at least 1 and encodingOf() takes no fewer than 8 bits;
            // the remainder below depends on it.
            frameBytes = std::size_t(channels) * (bits / 8);
        } else if (id == "data") {
            if (!sound) {
                return std::nullopt;
            }
            // A cut-off last frame is dropped: with 16-bit stereo, 4 bytes a frame, 1003 bytes
            // become 1000.
            const std::size_t whole = size - size % frameBytes;
            if (whole == 0) {
                return std::nullopt;
            }
            // The tail is erased first, while body is still the right offset; the views into bytes
            // are not used after this.
            bytes.erase(body + whole);
            bytes.erase(0, body);
            sound->samples = std::move(bytes);
            return sound;
        }
        // Chunks are padded to an even size.
        at = body + size + (size % 2);
        // An odd last chunk without its padding byte puts at one past the end.
        if (at > all.size()) {
            break;
        }
    }
    return std::nullopt;
}

} // namespace platform::gtk
