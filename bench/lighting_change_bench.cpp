// A lighting control change (the brightness slider moved by one step) until its byte is in the
// keyboard: the lighting model writes it in a session of its own through the device link,
// libUsbGate.so and a keyvane-vkbd process that answers every report after 1 ms. The floor is
// what the keyboard's latency alone costs: three exchanges (open, write, close) of 1 ms, plus the
// pause before the session is closed.
#include <benchmark/benchmark.h>

#include <chrono>

#include "device/command_set.h"
#include "device/lighting_model.h"
#include "slow_keyboard.h"

namespace {

using namespace keyvane;

void BM_LightingChange(benchmark::State& state) {
    bench::SlowKeyboard keyboard("keyvane-lighting-bench");
    if (!keyboard.bound()) {
        state.SkipWithError("libUsbGate.so cannot be bound");
        return;
    }
    LightingModel model;
    if (model.LoadLighting() != 0) {
        state.SkipWithError("the keyboard's lighting cannot be read");
        return;
    }
    keyboard.SetLatency(1);

    const double floorMs = 3 * 1.0 + kCloseSessionDelayMs;
    int failures = 0, position = 0;
    std::chrono::duration<double, std::milli> total{0};
    for (auto _ : state) {
        position = position == 1 ? 2 : 1;
        const auto start = std::chrono::steady_clock::now();
        if (model.SetBrightness(position) != 1) ++failures;
        total += std::chrono::steady_clock::now() - start;
    }
    if (failures) state.SkipWithError("a write failed");
    bench::ReportAgainstFloor(state, total, floorMs);
}
BENCHMARK(BM_LightingChange)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

}  // namespace
