// A full upload (a 4 KB macro memory and the key action tables of all three profiles) through
// the device link, libUsbGate.so and a keyvane-vkbd process that answers every report after
// 1 ms. The floor is what the keyboard's latency alone costs: one millisecond per exchange, plus
// the pause before the session is closed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device/command_set.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/usbgate_binding.h"
#include "model/working_config.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace keyvane;

int Spawn(const std::vector<std::string>& words, bool wait) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (!wait) return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The keyboard keeps its memory in a file and rewrites it after every write; in memory where the
// system offers a RAM folder, so that the disk does not stand in the keyboard's latency.
fs::path StateFile(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) return fs::path("/dev/shm") / (folder.filename().string() + ".json");
    return folder / "state.json";
}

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
    const fs::path folder = fs::temp_directory_path() / ("keyvane-upload-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "virtual");
    fs::permissions(folder / "virtual", fs::perms::owner_all, fs::perm_options::replace);
    setenv("USBGATE_BACKENDS", "virtual", 1);
    setenv("USBGATE_VIRTUAL_DIR", (folder / "virtual").c_str(), 1);
    const std::string vkbd = (fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd").string();
    const std::string dir = (folder / "virtual").string();
    const pid_t keyboard = Spawn({vkbd, "--dir", dir, "--state", StateFile(folder).string()}, false);

    if (BindUsbGate(KEYVANE_PROGRAM_DIR) != BindResult::Bound) {
        state.SkipWithError("libUsbGate.so cannot be bound");
    } else {
        for (int i = 0; i < 400 && DeviceCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Device().connectedCount = DeviceCount();
        StartDeviceLink();
        Spawn({vkbd, "--dir", dir, "ctl", "fault", "latency", "1"}, true);
        Device().macroCapacity = 4096;
        InstallWorkingConfig();

        // Open, 74 macro memory packets, 3 x 6 table packets, close.
        const double exchanges = 1 + static_cast<double>(ChunkCount(4096)) + 18 + 1;
        const double floorMs = exchanges * 1.0 + kCloseSessionDelayMs;
        int failures = 0;
        std::chrono::duration<double, std::milli> total{0};
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            std::lock_guard lock(workingLock);
            if (CommitSnapshot(true) != 1) ++failures;
            total += std::chrono::steady_clock::now() - start;
        }
        if (failures) state.SkipWithError("an upload failed");
        const double meanMs = total.count() / static_cast<double>(state.iterations());
        state.counters["floor_ms"] = floorMs;
        state.counters["mean_ms"] = meanMs;
        state.counters["x_floor"] = meanMs / floorMs;
        StopDeviceLink();
    }
    if (keyboard > 0) {
        kill(keyboard, SIGTERM);
        int status;
        waitpid(keyboard, &status, 0);
    }
    fs::remove_all(folder);
    fs::remove(StateFile(folder));
}
BENCHMARK(BM_FullUpload)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
