// The poll answer handling of a logged-in client on the simulated platform: a query value of
// any text, then a run of answers of arbitrary bytes and lengths (up to well past the 5000 bytes
// that are read), arriving late or early, some of whose transfers fail to start or to read.
// Checked against the alert rules written out plainly: the chime, the high mark, the blinking,
// the tray icon; the poll address always asks for exactly the trimmed query value; never two
// transfers at once; never a read of more than 5000 bytes.

#include "Check.h"
#include "app/Client.h"
#include "common/BaseAddress.h"
#include "platform/sim/SimControls.h"
#include "platform/sim/SimPlatform.h"
#include "toolkit/Text.h"
#include "watch/DutyWatch.h"
#include "watch/PollCycle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>

namespace watch::test {
namespace {

using fuzz::check;

std::string folder() {
    static const std::string path = [] {
        std::string pattern = "/tmp/orvanekf-fuzz-poll-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        return pattern;
    }();
    return path;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The query part of a poll address holds only unreserved characters and upper-case escapes,
// and decodes to the query value without its surrounding spaces.
void checkAddress(const std::string& address, const std::string& queryValue) {
    const std::string prefix = common::pageAddress("l.asp?jsuserid=");
    check(address.starts_with(prefix));
    std::string decoded;
    for (std::size_t i = prefix.size(); i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%') {
            check(i + 2 < address.size());
            const int high = hexValue(address[i + 1]);
            const int low = hexValue(address[i + 2]);
            check(high >= 0 && low >= 0);
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            check((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '.' || c == '_' || c == '~');
            decoded += c;
        }
    }
    check(decoded == toolkit::text::trim(queryValue));
}

struct Model {
    std::int16_t noplay = 0;
    std::int16_t smlan = 0;
    bool blinking = false;
    std::size_t sounds = 0;

    void rules(std::size_t length) {
        if (length == 0) {
            noplay = 0;
            blinking = false;
            return;
        }
        if (static_cast<std::int16_t>(length) > smlan) {
            smlan = static_cast<std::int16_t>(length);
            noplay = 0;
        }
        if (noplay == 0) {
            ++sounds;
            noplay = 1;
        }
        blinking = true;
    }
};

} // namespace
} // namespace watch::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace watch::test;
    namespace sim = platform::sim;
    FuzzedDataProvider input(data, size);
    const std::string queryValue = input.ConsumeRandomLengthString(64);
    checkAddress(watch::pollAddress(queryValue), queryValue);

    std::deque<sim::HttpAnswer> answers;
    Model model;
    while (answers.size() < 8 && input.remaining_bytes() > 0) {
        sim::HttpAnswer answer;
        answer.body = input.ConsumeRandomLengthString(64);
        // A short piece repeated makes bodies of any length, well past what is read.
        const auto repeat = input.ConsumeIntegralInRange<std::size_t>(0, 200);
        if (!answer.body.empty()) {
            const std::string piece = answer.body;
            for (std::size_t i = 0; i < repeat; ++i) {
                answer.body += piece;
            }
        }
        answer.delayMs = input.ConsumeIntegralInRange<sim::Millis>(0, 4000);
        answer.executeFails = input.ConsumeProbability<float>() < 0.1f;
        answer.chunkFails = input.ConsumeProbability<float>() < 0.1f;
        if (!answer.executeFails) {
            model.rules(std::min(answer.body.size(), watch::kAnswerBytes));
        }
        answers.push_back(std::move(answer));
    }
    const std::size_t planned = answers.size();

    sim::Options options;
    options.appPath = folder();
    sim::SimPlatform platform(options);
    platform.pageTitles[common::pageAddress("kflogin.asp")] = "客服登录";
    platform.pageTitles[common::pageAddress("main.asp")] = "客服工作台";
    std::size_t calls = 0;
    std::vector<std::string> urls;
    platform.responder = [&](const std::string& url) {
        urls.push_back(url);
        ++calls;
        if (answers.empty()) {
            return sim::HttpAnswer{};
        }
        sim::HttpAnswer next = std::move(answers.front());
        answers.pop_front();
        return next;
    };
    auto client = std::make_unique<app::Client>();
    check(platform.guard([&] { client->Main(); }));
    platform.advance(1000);
    loginwindow::frmMain& m = client->frmMain;
    platform.browser(m.hWnd())->showPage(common::pageAddress("kfadmin.asp"), "Orvane 客服-管理端");
    platform.advance(1000);
    check(client->tray.added());
    check(platform.guard([&] { m.Text1.setText(queryValue); }));
    const std::size_t soundsBefore = platform.log().all<sim::sndPlaySoundA>().size();

    // One answer a cycle: the run ends when the last planned answer has been collected (or
    // refused), before the next poll asks again.
    for (int step = 0; step < 20 * static_cast<int>(planned) + 10; ++step) {
        if (calls >= planned && m.Timer2.enabled()) {
            break;
        }
        platform.advance(500);
        check(m.Timer2.enabled() != m.Timer3.enabled());
    }
    check(calls == planned);

    const sim::SimTransfer& transfer = *platform.transfer(m.hWnd());
    check(transfer.overlaps() == 0);
    for (const sim::GetChunk* read : platform.log().all<sim::GetChunk>()) {
        check(read->maxBytes == watch::kAnswerBytes);
    }
    for (const std::string& url : urls) {
        check(url == watch::pollAddress(queryValue));
    }
    check(platform.log().all<sim::sndPlaySoundA>().size() - soundsBefore == model.sounds);
    check(m.alert.smlan == model.smlan);
    check(m.alert.noplay == model.noplay);
    check(m.Timer1.enabled() == model.blinking);
    // Every answer is a 200, so the help desk can only have been silent for too long: transfers
    // that failed to start, one after another. The tray then shows the grey picture steadily,
    // whatever the rules say.
    const watch::DutyState duty = m.duty().state();
    check(duty == watch::DutyState::OnDuty || duty == watch::DutyState::OutOfContact);
    const auto& icons = platform.trayIcons();
    check(icons.size() == 1);
    if (duty == watch::DutyState::OutOfContact) {
        check(icons.begin()->second.hIcon == client->Form1.icon());
    } else if (!model.blinking && planned > 0) {
        check(icons.begin()->second.hIcon == m.icon());
    }
    return 0;
}
