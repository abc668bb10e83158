// The conversions to and from the ANSI code page on arbitrary bytes: the simulated platform's
// (iconv, one character at a time) for code pages 936, 1252 and 65001, the Linux platform's
// (UTF-8 kept well-formed), and the tray record's tip field, which must end with its NUL and
// never with half of a double-byte character.

#include "Check.h"
#include "Utf8Oracle.h"
#include "common/TrayRecord.h"
#include "platform/gtk/session/AnsiText.h"
#include "platform/sim/AnsiCodePage.h"
#include "platform/sim/SimPlatform.h"
#include "toolkit/Text.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>

namespace platform::sim::test {
namespace {

using fuzz::check;

const AnsiCodePage& codePage(int number) {
    static const AnsiCodePage chinese(936);
    static const AnsiCodePage western(1252);
    static const AnsiCodePage utf8(65001);
    return number == 936 ? chinese : number == 1252 ? western : utf8;
}

void checkCodePage(int number, const std::string& bytes) {
    const AnsiCodePage& page = codePage(number);
    check(fuzz::wellFormed(page.toUtf8(bytes)));
    const std::string text = platform::gtk::wellFormedUtf8(bytes);
    const std::string ansi = page.fromUtf8(text);
    const std::string back = page.toUtf8(ansi);
    check(fuzz::wellFormed(back));
    check(page.fromUtf8(back) == ansi);
    if (number == 65001) {
        check(ansi == text);
    }
}

void checkLinuxText(const std::string& bytes) {
    const std::string kept = platform::gtk::wellFormedUtf8(bytes);
    check(kept.size() == bytes.size());
    check(fuzz::wellFormed(kept));
    check((kept == bytes) == fuzz::wellFormed(bytes));
}

// The simulated platform that the tray record converts through, code page 936.
SimPlatform& platform() {
    static const auto sim = [] {
        Options options;
        options.codePage = 936;
        return std::make_unique<SimPlatform>(options);
    }();
    return *sim;
}

void checkTipField(const std::string& caption) {
    SimPlatform& sim = platform();
    common::TrayRecord record;
    record.szTip = common::tipText(caption);
    const toolkit::NOTIFYICONDATAA_V1 form = common::toAnsiForm(record);
    const std::string field(form.szTip, sizeof form.szTip);
    const std::size_t nul = field.find('\0');
    check(nul != std::string::npos && nul < sizeof form.szTip);
    check(field.find_first_not_of(' ', nul + 1) == std::string::npos);

    // As many whole characters of the caption as fit before the NUL, each in its own form.
    const std::string head = record.szTip.substr(0, record.szTip.find('\0'));
    std::string expected;
    for (char32_t cp : toolkit::text::codePoints(head)) {
        const std::string piece = sim.codePage().fromUtf8(toolkit::text::fromCodePoint(cp));
        if (expected.size() + piece.size() > sizeof form.szTip - 1) {
            break;
        }
        expected += piece;
    }
    check(field.substr(0, nul) == expected);

    common::TrayRecord readBack;
    common::fromAnsiForm(readBack, form);
    check(toolkit::text::length(readBack.szTip) == 64);
}

} // namespace
} // namespace platform::sim::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::sim::test;
    FuzzedDataProvider input(data, size);
    const int which = input.ConsumeIntegralInRange(0, 2);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    checkCodePage(which == 0 ? 936 : which == 1 ? 1252 : 65001, bytes);
    checkLinuxText(bytes);
    checkTipField(bytes);
    return 0;
}
