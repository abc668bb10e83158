// The portable toolkit's own rules, on the simulated platform.

#include "platform/sim/AnsiCodePage.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace app::test {
namespace {

// Drives forms, timers and the text functions against a simulated platform, where time passes
// through sim.advance, so tick counts are exact. The form's timer handler and its onResize both
// throw, which lets the tests see what the toolkit does with an escaping exception. Each form test
// creates the SimPlatform before the form, so the form is destroyed first. The text tests are
// mostly tables of inputs and expected results.
class Throwing : public toolkit::Form {
public:
    Throwing() : toolkit::Form({"Throwing", 1500, 1500, toolkit::IconId::Normal}) {}
    int ticks = 0;
    toolkit::Timer timer{*this, 100, true, [this] {
                             // Counted before the throw, so a tick that ends in the exception
                             // still shows in the total.
                             ++ticks;
                             throw std::runtime_error("no trap here");
                         }};

private:
    void onResize() override { throw std::runtime_error("nor here"); }
};

TEST(Toolkit, AnErrorThatEscapesAHandlerIsDroppedAndTheLoopGoesOn) {
    platform::sim::SimPlatform sim;
    Throwing form;
    form.show();
    sim.advance(1000);
    // 1000 ms at one tick per 100 ms gives 10. Every one of them throws, so a timer that stopped
    // at the first error would leave 1.
    EXPECT_EQ(form.ticks, 10);
    EXPECT_NO_THROW(sim.minimise(form.hWnd()));
    EXPECT_EQ(form.windowState(), 1);
    EXPECT_FALSE(sim.ended());
}

TEST(Toolkit, SwitchingOnARunningTimerKeepsItsCount) {
    platform::sim::SimPlatform sim;
    Throwing form;
    form.load();
    sim.advance(60);
    // 60 of the 100 ms have passed here. If this call restarted the interval, the next 40 ms would
    // not complete it and ticks would stay 0.
    form.timer.setEnabled(true);
    sim.advance(40);
    EXPECT_EQ(form.ticks, 1);
}

TEST(Toolkit, UnloadingDestroysTheWindowAndItsTimers) {
    platform::sim::SimPlatform sim;
    Throwing form;
    form.load();
    // Unloading is measured against this count, not against zero, so the test asks only that the
    // form's one timer goes.
    const std::size_t pending = sim.clock().pending();
    EXPECT_GE(pending, 1u);
    form.unload();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(sim.clock().pending(), pending - 1);
    EXPECT_EQ(sim.liveNatives(), 0u);
}

TEST(Text, NumbersAsSinglePrecisionTextAndBack) {
    struct Case {
        float value;
        const char* text;
    };
    // The values are exact in single precision, so comparing with == is sound; 16777216 is 2^24,
    // where consecutive whole numbers stop being representable.
    for (const Case c : {Case{0, "0"}, Case{1500, "1500"}, Case{-300, "-300"},
                         Case{1507.5f, "1507.5"}, Case{16777216, "16777216"}}) {
        EXPECT_EQ(toolkit::text::fromSingle(c.value), c.text);
        EXPECT_EQ(toolkit::text::toSingle(c.text), c.value);
    }
    // The whole text must be a finite decimal number: "12abc" fails despite its valid start, and
    // 1e39 exceeds the largest float, about 3.4e38.
    for (const char* bad : {"", " ", "abc", "12abc", "nan", "inf", "-inf", "1e39", "0x10"}) {
        EXPECT_EQ(toolkit::text::toSingle(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(toolkit::text::toSingle(" 42 "), 42.0f);
    EXPECT_EQ(toolkit::text::toSingle("+7"), 7.0f);
}

TEST(Text, CharactersCountAsTheToolkitCountsThem) {
    // Six Latin letters and seven Chinese characters make 13, though the UTF-8 text is 27 bytes.
    EXPECT_EQ(toolkit::text::length("Orvane在线客服客户端"), 13u);
    EXPECT_EQ(toolkit::text::left("在线客服", 2), "在线");
    // A character outside the Basic Multilingual Plane counts as two and is never cut in half.
    EXPECT_EQ(toolkit::text::length("a😀"), 3u);
    // The emoji would fill places 2 and 3, so a limit of 2 leaves it out whole.
    EXPECT_EQ(toolkit::text::left("a😀b", 2), "a");
    // Positions start at 1: "Orvane " takes seven, so the match begins at 8.
    EXPECT_EQ(toolkit::text::inStr("Orvane 客服-管理端", "客服-管理端"), 8u);
    EXPECT_EQ(toolkit::text::inStr("abc", ""), 1u);
    EXPECT_EQ(toolkit::text::trim("  a b  "), "a b");
    EXPECT_EQ(toolkit::text::codePoints("\xFF"), std::vector<char32_t>{0xFFFD});
    // A character cut short yields one replacement per byte, not one for the whole fragment.
    EXPECT_EQ(toolkit::text::codePoints("\xE5\xAE"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

TEST(Text, WhatIsNoCharacterDecodesToReplacementCharacters) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<char32_t> codePoints;
    };
    // The last two rows are valid and sit on the limits: the code points just below the surrogates
    // and at the end of Unicode, then the smallest that need two, three and four bytes.
    const std::vector<Case> cases = {
        {"overlong NUL", "\xC0\x80", {0xFFFD, 0xFFFD}},
        {"overlong slash", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate", "a\xED\xA0\x80", {'a', 0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"lead byte F5", "\xF5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"last characters", "\xED\x9F\xBF\xF4\x8F\xBF\xBF", {0xD7FF, 0x10FFFF}},
        {"shortest forms", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", {0x80, 0x800, 0x10000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolkit::text::codePoints(c.bytes), c.codePoints);
    }
    // What a cut re-encodes is UTF-8 that any reader accepts, never the malformed bytes.
    EXPECT_EQ(toolkit::text::left("\xC0\x80x", 3), "\xEF\xBF\xBD\xEF\xBF\xBDx");
}

TEST(Text, TheUtf8CodePageReadsMalformedBytesAsQuestionMarks) {
    const platform::sim::AnsiCodePage utf8(65001);
    struct Case {
        const char* name;
        std::string ansi;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"past U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"overlong", "a\xC0\x80", "a??"},
        {"well-formed", "客服😀", "客服😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8.toUtf8(c.ansi), c.text);
    }
}

} // namespace
} // namespace app::test
