// The CPU cost of the client's own work on the simulated platform: one virtual hour of polling
// every three seconds, with and without an alert blinking. What a real platform adds (the
// browsers, the network, the tray host) is measured by the platform benchmarks instead.

#include "app/Client.h"
#include "common/BaseAddress.h"
#include "platform/sim/SimControls.h"
#include "platform/sim/SimPlatform.h"

#include <benchmark/benchmark.h>

namespace {

void virtualHour(benchmark::State& state, bool alert) {
    platform::sim::SimPlatform sim;
    sim.logging = false;
    sim.responder = [alert](const std::string&) {
        return platform::sim::HttpAnswer{alert ? "visitor 1: hello\n" : "", 50};
    };
    app::Client client;
    sim.guard([&] { client.Main(); });
    sim.advance(1000);
    sim.browser(client.frmMain.hWnd())->showPage(common::pageAddress("kfadmin.asp"), "客服-管理端");
    sim.advance(10000);
    for (auto _ : state) {
        sim.advance(3600 * 1000);
    }
    state.counters["virtual_hours"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VirtualHourQuiet(benchmark::State& state) {
    virtualHour(state, false);
}
void BM_VirtualHourBlinking(benchmark::State& state) {
    virtualHour(state, true);
}

BENCHMARK(BM_VirtualHourQuiet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VirtualHourBlinking)->Unit(benchmark::kMillisecond);

} // namespace
