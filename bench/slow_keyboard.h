#pragma once
// A keyvane-vkbd process in a folder of its own, reached through libUsbGate.so and the device
// link, that answers every report after a chosen latency: the keyboard of the benchmarks that
// time commands against their floor. Its memory lives in a state file in /dev/shm where there is
// one, so that the disk does not stand in the keyboard's latency.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device/apply_config.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/upload.h"
#include "device/usbgate_binding.h"
#include "helper_process.h"

namespace keyvane::bench {

class SlowKeyboard {
public:
    // name: what the folder is called after. The keyboard answers at once until SetLatency.
    explicit SlowKeyboard(const std::string& name)
        : folder_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(folder_ / "virtual");
        std::filesystem::permissions(folder_ / "virtual", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("USBGATE_BACKENDS", "virtual", 1);
        setenv("USBGATE_VIRTUAL_DIR", (folder_ / "virtual").c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        keyboard_ = Spawn({Vkbd(), "--dir", Dir(), "--state", StateFile().string()}, false);
        if (BindUsbGate(KEYVANE_PROGRAM_DIR) != BindResult::Bound) return;
        bound_ = true;
        for (int i = 0; i < 400 && DeviceCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Device().connectedCount = DeviceCount();
        SetUploader(&KeyboardUploader());
        StartDeviceLink();
    }
    ~SlowKeyboard() {
        if (bound_) StopDeviceLink();
        if (keyboard_ > 0) {
            kill(keyboard_, SIGTERM);
            int status;
            waitpid(keyboard_, &status, 0);
        }
        std::filesystem::remove_all(folder_);
        std::filesystem::remove(StateFile());
    }
    SlowKeyboard(const SlowKeyboard&) = delete;
    SlowKeyboard& operator=(const SlowKeyboard&) = delete;

    // Whether the device link is bound to libUsbGate.so.
    bool bound() const { return bound_; }
    // From now on every report is answered after ms milliseconds.
    void SetLatency(int ms) { Spawn({Vkbd(), "--dir", Dir(), "ctl", "fault", "latency", std::to_string(ms)}, true); }

private:
    static std::string Vkbd() { return (std::filesystem::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd").string(); }
    std::string Dir() const { return (folder_ / "virtual").string(); }
    std::filesystem::path StateFile() const {
        std::error_code ec;
        if (std::filesystem::is_directory("/dev/shm", ec))
            return std::filesystem::path("/dev/shm") / (folder_.filename().string() + ".json");
        return folder_ / "state.json";
    }

    std::filesystem::path folder_;
    pid_t keyboard_ = -1;
    bool bound_ = false;
};

// The counters of a timed operation against its floor: floor_ms, mean_ms and x_floor.
inline void ReportAgainstFloor(benchmark::State& state, std::chrono::duration<double, std::milli> total,
                               double floorMs) {
    const double meanMs = total.count() / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["x_floor"] = meanMs / floorMs;
}

}  // namespace keyvane::bench
