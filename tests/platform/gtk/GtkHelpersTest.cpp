// The GTK platform's conversions and tables, each against the system behaviour it stands in for.

#include "platform/gtk/GtkPlatform.h"
#include "platform/gtk/GtkSystem.h"
#include "platform/gtk/session/AnsiText.h"
#include "platform/gtk/session/WaveFile.h"
#include "platform/gtk/tray/ActivateFilter.h"
#include "platform/gtk/tray/SniPixmaps.h"
#include "platform/gtk/tray/StatusIconTray.h"
#include "platform/gtk/ui/PopupMenu.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::gtk::GtkPlatform;
using platform::gtk::GtkSystem;
using platform::gtk::WaveFile;

std::string little(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out += char((value >> (8 * i)) & 0xFF);
    }
    return out;
}

std::string chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    return id + little(size, 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string chunk(const std::string& id, const std::string& body) {
    return chunk(id, body, std::uint32_t(body.size()));
}

std::string format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    return little(tag, 2) + little(channels, 2) + little(rate, 4) +
           little(rate * channels * bits / 8, 4) + little(channels * bits / 8, 2) + little(bits, 2);
}

std::string riff(const std::string& chunks) {
    return "RIFF" + little(std::uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks;
}

TEST(WaveFile, ReadsPlainPcmAndRefusesWhatIsNoSoundItCanPlay) {
    const std::string pcm16 = chunk("fmt ", format(1, 1, 44100, 16));
    // An extensible header names float samples in its sub-format's first two bytes.
    const std::string extensibleFloat =
        chunk("fmt ", format(0xFFFE, 2, 48000, 32) + little(22, 2) + little(32, 2) + little(3, 4) +
                          little(3, 2) + std::string(14, 'g'));
    struct Case {
        const char* what;
        std::string bytes;
        WaveFile::Encoding encoding;
        std::uint32_t rate;
        int channels;
        std::string samples;
    };
    const auto s16 = WaveFile::Encoding::Signed16;
    const std::vector<Case> cases = {
        {"16-bit mono", riff(pcm16 + chunk("data", "abcd")), s16, 44100, 1, "abcd"},
        {"an odd chunk before the format, padded",
         riff(chunk("LIST", "xyz") + pcm16 + chunk("data", "ab")), s16, 44100, 1, "ab"},
        {"half a frame at the end is left out", riff(pcm16 + chunk("data", "abc")), s16, 44100, 1,
         "ab"},
        {"float stereo, extensible", riff(extensibleFloat + chunk("data", std::string(16, 's'))),
         WaveFile::Encoding::Float32, 48000, 2, std::string(16, 's')},
        {"8-bit", riff(chunk("fmt ", format(1, 1, 8000, 8)) + chunk("data", "q")),
         WaveFile::Encoding::Unsigned8, 8000, 1, "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sound = WaveFile::parse(c.bytes);
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->encoding, c.encoding);
        EXPECT_EQ(sound->rate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->samples, c.samples);
    }
    struct Refused {
        const char* what;
        std::string bytes;
    };
    const std::vector<Refused> refused = {
        {"a picture", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, 'j')},
        {"empty", ""},
        {"no format before the data", riff(chunk("data", "abcd") + pcm16)},
        {"no data", riff(pcm16)},
        {"data shorter than one frame", riff(pcm16 + chunk("data", "a"))},
        {"a data chunk running past the end", riff(pcm16 + chunk("data", "abcd", 4000))},
        {"a chunk size that wraps around", riff(chunk("LIST", "", 0xFFFFFFFF))},
        {"compressed (ADPCM)", riff(chunk("fmt ", format(2, 1, 8000, 4)) + chunk("data", "ab"))},
        {"12-bit PCM", riff(chunk("fmt ", format(1, 1, 8000, 12)) + chunk("data", "ab"))},
        {"no channels", riff(chunk("fmt ", format(1, 0, 8000, 16)) + chunk("data", "ab"))},
        {"a rate of 0", riff(chunk("fmt ", format(1, 1, 0, 16)) + chunk("data", "ab"))},
        {"a format chunk cut short",
         riff(chunk("fmt ", format(1, 1, 8000, 16).substr(0, 12)) + chunk("data", "ab"))},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(WaveFile::parse(c.bytes).has_value());
    }
}

// Each byte that is not part of a well-formed character becomes one question mark, so a bad
// sequence of three bytes gives three marks and the text keeps its length in bytes.
TEST(AnsiText, KeepsWellFormedTextAndMarksEveryStrayByte) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The literal with \x80 is split before its "a" because a hex escape takes in every hex digit
    // that follows, and "a" is one.
    const std::vector<Case> cases = {
        {"Orvane在线客服客户端", "Orvane在线客服客户端"},
        {"emoji \xF0\x9F\x98\x80 ok", "emoji \xF0\x9F\x98\x80 ok"},
        {"\x80"
         "a",
         "?a"},                       // a continuation byte alone
        {"\xC0\x80", "??"},           // an overlong NUL
        {"\xE0\x80\xAF", "???"},      // an overlong "/"
        {"\xED\xA0\x80", "???"},      // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "????"}, // past U+10FFFF
        {"\xE5\x9C", "??"},           // cut short at the end
        {"\xE5\x9C"
         "x\xE5\x9C\xA8",
         "??x在"}, // cut short before more text
        {"\xFF\xFE", "??"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(platform::gtk::wellFormedUtf8(c.in), c.out);
    }
}

TEST(TwipsPerPixel, IsAWholeNumberSoTheTrayDecodingStaysExact) {
    // There are 1440 twips to the inch, so the scale is 1440 / dpi rounded to the nearest whole
    // number: 192 gives 7.5 and so 8, 100 gives 14.4 and so 14. A resolution of zero or below
    // falls back to 15, the value for 96.
    const std::vector<std::pair<double, int>> cases = {{96, 15}, {120, 12}, {144, 10}, {192, 8},
                                                       {72, 20}, {100, 14}, {0, 15},   {-1, 15}};
    for (const auto& [dpi, twips] : cases) {
        SCOPED_TRACE(dpi);
        const int scale = GtkPlatform::twipsPerPixelFor(dpi);
        EXPECT_EQ(scale, twips);
        // The client recovers the mouse message from x = message * scale, in floats.
        const float x = 516.0f * static_cast<float>(scale);
        // At scale 14 the product is 7224. Whole numbers of this size are exact in a float, so the
        // division gives 516 back with no rounding, and the comparison can be exact.
        EXPECT_EQ(x / static_cast<float>(scale), 516.0f);
    }
}

// GTK marks the access key with an underscore, so a lone & becomes one, && becomes a plain &, and
// an underscore already in the caption is doubled to stay visible. A & at the very end is turned
// too, with no letter after it.
TEST(PopupMenuLabel, TurnsAccessKeysIntoMnemonics) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"隐藏(&H)", "隐藏(_H)"},      {"&Popup", "_Popup"}, {"Save && Exit", "Save & Exit"},
        {"snake_case", "snake__case"}, {"plain", "plain"},   {"trailing&", "trailing_"},
    };
    for (const auto& [caption, label] : cases) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(platform::gtk::PopupMenu::mnemonicLabel(caption), label);
    }
}

TEST(TrayMouse, MapsButtonEventsToTheShellsMouseMessages) {
    using platform::gtk::StatusIconTray;
    struct Case {
        GdkEventType type;
        guint button;
        // Empty when the event has no mouse message to pass on.
        std::optional<toolkit::UINT> message;
    };
    // The left button takes 513 to 515 for press, release and double click, and the right one 516
    // to 518. GDK sends a triple click's event on top of the plain press, so dropping it loses no
    // press.
    const std::vector<Case> cases = {
        {GDK_BUTTON_PRESS, 1, 513},          {GDK_BUTTON_RELEASE, 1, 514},
        {GDK_2BUTTON_PRESS, 1, 515},         {GDK_BUTTON_PRESS, 3, 516},
        {GDK_BUTTON_RELEASE, 3, 517},        {GDK_2BUTTON_PRESS, 3, 518},
        {GDK_BUTTON_PRESS, 2, 519},          {GDK_3BUTTON_PRESS, 1, std::nullopt},
        {GDK_BUTTON_PRESS, 8, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " button " + std::to_string(c.button));
        EXPECT_EQ(StatusIconTray::mouseMessage(c.type, c.button), c.message);
    }
}

// The filter remembers the last call it let through and swallows one that follows within the
// limit, the limit itself included. A swallowed call clears that memory: with calls at 0, 100 and
// 200 the third passes, although it is only 100 ms after the second.
TEST(ActivateFilter, LetsTheFirstCallOfADoubleClickThroughAndSwallowsItsSecond) {
    constexpr std::int64_t kMs = 1000; // the filter counts microseconds
    struct Case {
        const char* what;
        std::vector<std::int64_t> callsMs;
        std::vector<bool> through;
    };
    const std::vector<Case> cases = {
        {"one click", {0}, {true}},
        {"one double click", {0, 150}, {true, false}},
        {"at the limit", {0, 400}, {true, false}},
        {"just past it", {0, 401}, {true, true}},
        {"a triple click starts anew with its third", {0, 100, 200}, {true, false, true}},
        {"two double clicks", {0, 100, 1000, 1100}, {true, false, true, false}},
        {"a clock that went back", {500, 100}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new filter for each case, since what it remembers of one would decide the first call
        // of the next.
        platform::gtk::ActivateFilter filter;
        std::vector<bool> through;
        for (std::int64_t ms : c.callsMs) {
            through.push_back(filter.accept(ms * kMs, 400 * kMs));
        }
        EXPECT_EQ(through, c.through);
    }
}

// The pixbufs hold RGBA or RGB, while the tray wants alpha first: 11 22 33 44 becomes 44 11 22 33,
// and a picture without alpha gets ff.
TEST(SniPixmaps, AreArgbInNetworkOrderOnePerSize) {
    // Two pictures, one with alpha (RGBA 11 22 33 44) and one without (RGB 55 66 77).
    GdkPixbuf* withAlpha = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
    gdk_pixbuf_fill(withAlpha, 0x11223344);
    // One pixel wide and three high, because GdkPixbuf pads its rows: a pixel takes 3 bytes but a
    // row 4, so reading the rows as if they touched would shift the later colours.
    GdkPixbuf* opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 3);
    gdk_pixbuf_fill(opaque, 0x55667700);
    GVariant* pixmaps =
        g_variant_ref_sink(platform::gtk::SniPixmaps::fromImages({withAlpha, opaque}));
    gchar* text = g_variant_print(pixmaps, FALSE);
    EXPECT_STREQ(text, "[(2, 1, [0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33]), "
                       "(1, 3, [0xff, 0x55, 0x66, 0x77, 0xff, 0x55, 0x66, 0x77, 0xff, 0x55, 0x66, "
                       "0x77])]");
    g_free(text);
    g_variant_unref(pixmaps);
    g_object_unref(opaque);
    g_object_unref(withAlpha);
}

// The name ends at the first dot and is then cut to 15 characters, the longest that
// GetComputerNameA reports. An empty host name stays empty.
TEST(ComputerName, IsTheHostsFirstLabelInCapitalsCutToFifteen) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"agent-pc", "AGENT-PC"},
        {"desk7.example.com", "DESK7"},
        {"a-very-long-host-name", "A-VERY-LONG-HOS"},
        {"", ""},
    };
    for (const auto& [host, name] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(GtkSystem::computerNameFor(host), name);
    }
}

// Only the numbers between the dots count: in 6.1.0-18-amd64 the build is 0, and the 18 after the
// dash is left out.
TEST(Version, ComesFromTheKernelRelease) {
    struct Case {
        std::string release;
        toolkit::DWORD major, minor, build;
    };
    const std::vector<Case> cases = {
        {"6.1.0-18-amd64", 6, 1, 0}, {"5.10.209", 5, 10, 209}, {"6.8", 6, 8, 0}, {"", 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.release);
        // Zeroed first, so a part that the release does not name, such as the build in 6.8, reads
        // as 0.
        toolkit::OSVERSIONINFOA info{};
        GtkSystem::versionFromRelease(c.release, info);
        EXPECT_EQ(info.dwMajorVersion, c.major);
        EXPECT_EQ(info.dwMinorVersion, c.minor);
        EXPECT_EQ(info.dwBuildNumber, c.build);
    }
}

} // namespace
