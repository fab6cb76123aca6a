// Profiles by the application in front, as whole processes: keyvane (offscreen) with a keyvane-vkbd
// keyboard and an Xvfb of the benchmark's own, where the benchmark stands for the window manager.
//   FocusToProfile  from the write of the root window's _NET_ACTIVE_WINDOW (a window of another
//                   class made active) to the keyboard holding that class's profile (keyvane's
//                   "application profile N" line, written once the keyboard answered), over 50
//                   switches back and forth; the median, beside the floor: the debounce plus
//                   the median of 50 profile switches made directly through the device link.
//                   Both keyboards answer every report after 1 ms.
//                   Goal: median <= debounce + 1.2 x switch floor.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/active_profile.h"
#include "device/device_state.h"
#include "log_watch.h"
#include "model/app_profile_switcher.h"
#include "model/app_rules.h"
#include "slow_keyboard.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/x11_window_manager.h"
#include "support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;
using namespace keyvane;
using Clock = std::chrono::steady_clock;

constexpr int kSwitches = 50;
const std::string kProgramDir = KEYVANE_PROGRAM_DIR;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every report to either keyboard is answered after this long, as a real keyboard takes time.
constexpr int kLatencyMs = 1;

// The median of kSwitches profile switches through the device link, to a keyboard of its own.
double SwitchFloorMs() {
    bench::SlowKeyboard keyboard("keyvane-appswitch-bench");
    if (!keyboard.bound()) return 0;
    keyboard.SetLatency(kLatencyMs);
    std::vector<double> times;
    for (int i = 0; i < kSwitches; ++i) {
        const auto start = Clock::now();
        if (SetActiveProfile(1 + i % 2).result() != 1) return 0;
        times.push_back(Ms(Clock::now() - start));
    }
    return Median(times);
}

// An Xvfb of the benchmark's own, and the benchmark standing for its window manager.
class Display {
public:
    Display() {
        std::string number;
        xvfb_ = test::StartXvfb("320x240x24", &number);
        if (number.empty()) return;
        name_ = ":" + number;
        wm_ = std::make_unique<test::X11WindowManager>(name_);
    }
    ~Display() {
        wm_.reset();
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
        }
    }
    bool ready() const { return wm_ && wm_->ready(); }
    const std::string& name() const { return name_; }
    test::X11WindowManager& wm() { return *wm_; }

private:
    pid_t xvfb_ = -1;
    std::string name_;
    std::unique_ptr<test::X11WindowManager> wm_;
};

void BM_FocusToProfile(benchmark::State& state) {
    const double floorMs = SwitchFloorMs();
    if (floorMs <= 0) {
        state.SkipWithError("the switch floor could not be measured (libUsbGate.so, keyvane-vkbd)");
        return;
    }
    Display display;
    if (!display.ready()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    test::TempFolder root;
    for (const char* folder : {"run", "vkbd"}) {
        fs::create_directories(root / folder);
        ::chmod((root / folder).c_str(), 0700);
    }
    const fs::path log = root / "automation.log";
    const std::vector<std::string> env = {
        "DISPLAY=" + display.name(), "XDG_RUNTIME_DIR=" + (root / "run").string(),
        "XDG_CONFIG_HOME=" + (root / "cfg").string(), "XDG_DATA_HOME=" + (root / "data").string(),
        "KEYVANE_AUTOMATION_LOG=" + log.string(), "USBGATE_BACKENDS=virtual",
        "USBGATE_VIRTUAL_DIR=" + (root / "vkbd").string(), "QT_QPA_PLATFORM=offscreen", "LC_ALL="};
    {
        test::ScopedEnv config("XDG_CONFIG_HOME", (root / "cfg").string());
        StoreAppRuleList({{"bench_a", "", 1}, {"bench_b", "", 2}});
    }
    test::ChildProcess keyboard({"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1", kProgramDir + "/keyvane-vkbd",
                                 "--dir", (root / "vkbd").string(), "--state", (root / "kb.json").string()},
                                env);
    test::WaitUntil([&] { return fs::exists(root / "vkbd" / "vkbd0.sock"); });
    bench::LogWatch watch(log);
    test::ChildProcess app({kProgramDir + "/keyvane", "/Start"}, env);
    if (!watch.waitFor("tray 141") || !watch.waitFor("focus watcher X11 (_NET_ACTIVE_WINDOW on " + display.name() + ")")) {
        state.SkipWithError("keyvane did not settle with a keyboard and the X11 focus watcher");
        app.signal(SIGKILL);
        return;
    }
    test::ChildProcess({kProgramDir + "/keyvane-vkbd", "--dir", (root / "vkbd").string(), "ctl", "fault", "latency",
                        std::to_string(kLatencyMs)},
                       env)
        .wait();
    const xcb_window_t windows[] = {display.wm().window("bench_a", "bench_a"), display.wm().window("bench_b", "bench_b")};
    std::vector<double> times;
    int switches[2] = {0, 0};
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            const int k = i % 2;
            const std::string line = "application profile " + std::to_string(k + 2) + " for \"bench_" +
                                     std::string(1, static_cast<char>('a' + k)) + "\"";
            const auto start = Clock::now();
            display.wm().activate(windows[k]);
            if (!watch.waitFor(line, std::chrono::seconds(20), ++switches[k])) {
                state.SkipWithError("a focus change switched no profile");
                break;
            }
            times.push_back(Ms(Clock::now() - start));
        }
        state.SetIterationTime(Median(times) / 1000);
    }
    app.signal(SIGTERM);
    app.wait(std::chrono::seconds(5));
    keyboard.signal(SIGTERM);
    // keyvane started its companion daemon in this runtime folder; its lock file names it.
    const pid_t daemon = std::atoi(bench::LogWatch(root / "run" / "keywarden.lock").text().c_str());
    std::error_code ec;
    if (daemon > 0 && fs::read_symlink("/proc/" + std::to_string(daemon) + "/exe", ec) == fs::path(kProgramDir) / "KeyWarden")
        kill(daemon, SIGTERM);
    const double debounceMs = static_cast<double>(AppProfileSwitcher::kDebounce.count());
    const double median = Median(times), goal = debounceMs + 1.2 * floorMs;
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["switch_floor_ms"] = floorMs;
    state.counters["goal_ms"] = goal;
    state.SetLabel(median <= goal ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_FocusToProfile)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
