// The portable toolkit's own rules, on the simulated platform.

#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "toolkit/Form.h"
#include "toolkit/Text.h"
#include "toolkit/Timer.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace app::test {
namespace {

class Throwing : public toolkit::Form {
public:
    Throwing() : toolkit::Form({"Throwing", 1500, 1500, toolkit::IconId::Normal}) {}
    int ticks = 0;
    toolkit::Timer timer{*this, 100, true, [this] {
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
    form.timer.setEnabled(true);
    sim.advance(40);
    EXPECT_EQ(form.ticks, 1);
}

TEST(Toolkit, UnloadingDestroysTheWindowAndItsTimers) {
    platform::sim::SimPlatform sim;
    Throwing form;
    form.load();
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
    for (const Case c : {Case{0, "0"}, Case{1500, "1500"}, Case{-300, "-300"},
                         Case{1507.5f, "1507.5"}, Case{16777216, "16777216"}}) {
        EXPECT_EQ(toolkit::text::fromSingle(c.value), c.text);
        EXPECT_EQ(toolkit::text::toSingle(c.text), c.value);
    }
    for (const char* bad : {"", " ", "abc", "12abc", "nan", "inf", "-inf", "1e39", "0x10"}) {
        EXPECT_EQ(toolkit::text::toSingle(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(toolkit::text::toSingle(" 42 "), 42.0f);
    EXPECT_EQ(toolkit::text::toSingle("+7"), 7.0f);
}

TEST(Text, CharactersCountAsTheToolkitCountsThem) {
    EXPECT_EQ(toolkit::text::length("Orvane在线客服客户端"), 13u);
    EXPECT_EQ(toolkit::text::left("在线客服", 2), "在线");
    // A character outside the Basic Multilingual Plane counts as two and is never cut in half.
    EXPECT_EQ(toolkit::text::length("a😀"), 3u);
    EXPECT_EQ(toolkit::text::left("a😀b", 2), "a");
    EXPECT_EQ(toolkit::text::inStr("Orvane 客服-管理端", "客服-管理端"), 8u);
    EXPECT_EQ(toolkit::text::inStr("abc", ""), 1u);
    EXPECT_EQ(toolkit::text::trim("  a b  "), "a b");
    EXPECT_EQ(toolkit::text::codePoints("\xFF"), std::vector<char32_t>{0xFFFD});
    EXPECT_EQ(toolkit::text::codePoints("\xE5\xAE"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

} // namespace
} // namespace app::test
