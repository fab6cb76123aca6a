// A full upload (a 4 KB macro memory and the key action tables of all three profiles, written
// and read back) through the device link, libUsbGate.so and a keyvane-vkbd process that answers
// every report after 1 ms. The floor is what the keyboard's latency alone costs: one millisecond
// per exchange, plus the pause before the session is closed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/upload.h"
#include "model/working_config.h"
#include "slow_keyboard.h"

namespace {

using namespace keyvane;

// Two macros of 509 and 508 actions without names: 16 + 4 + (4 + 2036) + (4 + 2032) = 4096.
void InstallWorkingConfig() {
    std::vector<MacroRecord> macros(2);
    for (size_t i = 0; i < 2; ++i) {
        MacroRecord& m = macros[i];
        m = MacroRecord{};
        m.id = static_cast<uint16_t>(i + 1);
        m.cycles = 1;
        m.actionCount = static_cast<uint16_t>(509 - i);
        for (size_t a = 0; a < m.actionCount; ++a) m.actions[a] = {20, 0x01E, static_cast<uint16_t>(a % 2)};
    }
    std::lock_guard lock(workingLock);
    MakeDefaultImage();
    ReplaceMacroTable(std::move(macros));
}

void BM_FullUpload(benchmark::State& state) {
    bench::SlowKeyboard keyboard("keyvane-upload-bench");
    if (!keyboard.bound()) {
        state.SkipWithError("libUsbGate.so cannot be bound");
        return;
    }
    keyboard.SetLatency(1);
    Device().macroCapacity = 4096;
    InstallWorkingConfig();

    // Open, 74 macro memory packets, 3 x 6 table packets, close; then the same 74 + 18 packets
    // read back.
    const double written = 1 + static_cast<double>(ChunkCount(4096)) + 18 + 1;
    const double readBack = static_cast<double>(ChunkCount(4096)) + 18;
    const double floorMs = (written + readBack) * 1.0 + kCloseSessionDelayMs;
    int failures = 0;
    std::chrono::duration<double, std::milli> total{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::lock_guard lock(workingLock);
        if (!CommitSnapshot(KeyboardUploader(), true).written()) ++failures;
        total += std::chrono::steady_clock::now() - start;
    }
    if (failures) state.SkipWithError("an upload failed");
    bench::ReportAgainstFloor(state, total, floorMs);
}
BENCHMARK(BM_FullUpload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
