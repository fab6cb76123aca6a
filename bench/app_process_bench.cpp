// The tray application as whole processes: keyvane (offscreen) beside keyvane-vkbd keyboards.
//   Startup     process start to "initialised" in the automation log, interleaved run by run with
//               an empty Qt Widgets program that shows one window (empty_qt_window); medians and
//               their ratio.
//   TrayOpen    from the Open request to a keyvane settled in the tray until its window has been
//               painted ("painted" in the automation log), run by run beside empty_qt_window's
//               start to "shown"; medians and their ratio.
//   TrayMemory  resident memory while hidden in the tray with a keyboard attached.
//   TrayIdleCpu processor time used while idle in the tray with a keyboard attached.
//   Exit        from the exit request to the end of the running instance, the request made by
//               starting "keyvane /Kill" or handed over directly; with the keyboard answering,
//               answering slowly, just gone, and answering slowly while it is read at start.
// Own flags (before Google Benchmark's): --startup_runs=N (default 9), --exit_runs=N (default 5),
// --settle_seconds=S (default 3), --idle_seconds=S (default 60).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app_scene.h"
#include "log_watch.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "process_watch.h"
#include "support/child_process.h"

namespace {

using namespace keyvane::bench;
using keyvane::test::ChildProcess;
using Clock = std::chrono::steady_clock;

struct Options {
    int startupRuns = 9;
    int exitRuns = 5;
    double settleSeconds = 3;
    double idleSeconds = 60;
} options;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// --- Startup ---------------------------------------------------------------------------------

// Start of one program up to its line in its log; the process is left to end (the yardstick)
// or ended (keyvane).
std::optional<double> TimeStart(const Desk& desk, const std::string& program, const fs::path& log,
                                const std::string& line) {
    desk.clearLogs();
    LogWatch watch(log);
    const auto start = Clock::now();
    auto process = desk.run(program);
    const bool seen = watch.waitFor(line);
    const auto ready = Clock::now();
    if (program == "keyvane") Stop(*process);
    if (!process->wait(std::chrono::seconds(10))) process->signal(SIGKILL);
    if (!seen) return std::nullopt;
    return Ms(ready - start);
}

// Times one of keyvane's steps run by run beside the yardstick's start, each after an untimed
// first run (which writes keyvane's per-user files and fills the page cache, so that the timed
// runs are those of an installed program); the medians (counter name and "empty_ms") and their
// ratio against the goal.
void VersusEmptyWindow(benchmark::State& state, const Desk& desk, const char* counter, double goalRatio,
                       const std::function<std::optional<double>()>& timed, const char* failure) {
    TimeStart(desk, "empty_qt_window", desk.path("empty.log"), "shown");
    timed();
    std::vector<double> empty, measured;
    for (auto _ : state) {
        const auto e = TimeStart(desk, "empty_qt_window", desk.path("empty.log"), "shown");
        const auto m = timed();
        if (!e || !m) {
            state.SkipWithError(!e ? "empty_qt_window wrote no \"shown\"" : failure);
            return;
        }
        empty.push_back(*e);
        measured.push_back(*m);
        state.SetIterationTime(*m / 1000);
    }
    const double emptyMedian = Median(empty), median = Median(measured);
    state.counters["empty_ms"] = emptyMedian;
    state.counters[counter] = median;
    state.counters["ratio"] = median / emptyMedian;
    state.counters["goal_ratio"] = goalRatio;
    state.SetLabel(median <= goalRatio * emptyMedian ? "goal met" : "GOAL MISSED");
}

void BM_Startup(benchmark::State& state) {
    Desk desk;
    VersusEmptyWindow(
        state, desk, "keyvane_ms", 4, [&desk] { return TimeStart(desk, "keyvane", desk.logFile(), "initialised"); },
        "keyvane wrote no \"initialised\"");
}

// --- In the tray with a keyboard -------------------------------------------------------------

// The tray scene after the settling pause, or null (and the benchmark skipped) when keyvane did
// not get there.
std::unique_ptr<TrayScene> SettledInTray(benchmark::State& state) {
    auto scene = std::make_unique<TrayScene>();
    if (scene->start(options.settleSeconds)) return scene;
    state.SkipWithError("keyvane did not settle hidden in the tray with the keyboard");
    return nullptr;
}

// Open from the tray, as a double click on the icon or a second start asks for it: the request
// goes over the instance socket, the window is shown and painted for the first time since start
// (its pictures are decoded then).
std::optional<double> TimeOpen() {
    TrayScene scene;
    if (!scene.start(0.5)) return std::nullopt;
    LogWatch watch(scene.desk.logFile());
    const auto sent = Clock::now();
    std::thread request([&scene] {
        keyvane::SingleInstance other(scene.desk.path("run"), kInstanceName);
        other.notify({keyvane::MSG_OPEN, keyvane::CODE_OPEN});
    });
    const bool painted = watch.waitFor("painted");
    const auto end = Clock::now();
    request.join();
    if (!painted) return std::nullopt;
    return Ms(end - sent);
}

void BM_TrayOpen(benchmark::State& state) {
    Desk desk;
    VersusEmptyWindow(state, desk, "open_ms", 2, TimeOpen, "keyvane's window was not painted");
}

void BM_TrayMemory(benchmark::State& state) {
    for (auto _ : state) {
        const auto scene = SettledInTray(state);
        if (!scene) return;
        const pid_t pid = scene->app->pid();
        const double rss = StatusKb(pid, "VmRSS") / 1024;
        state.counters["rss_MB"] = rss;
        state.counters["anon_MB"] = StatusKb(pid, "RssAnon") / 1024;
        state.counters["file_MB"] = StatusKb(pid, "RssFile") / 1024;
        state.counters["shmem_MB"] = StatusKb(pid, "RssShmem") / 1024;
        state.counters["peak_MB"] = StatusKb(pid, "VmHWM") / 1024;
        state.counters["threads"] = StatusKb(pid, "Threads");
        state.counters["goal_MB"] = 60;
        state.SetLabel(rss <= 60 ? "goal met" : "GOAL MISSED");
    }
}

void BM_TrayIdleCpu(benchmark::State& state) {
    for (auto _ : state) {
        const auto scene = SettledInTray(state);
        if (!scene) return;
        const pid_t pid = scene->app->pid();
        const long ticksBefore = CpuTicks(pid);
        const double switchesBefore = ContextSwitches(pid);
        const auto start = Clock::now();
        SleepSeconds(options.idleSeconds);
        const long ticks = CpuTicks(pid) - ticksBefore;
        const double switches = ContextSwitches(pid) - switchesBefore;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        const double cpuSeconds = static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
        const double percent = 100 * cpuSeconds / seconds;
        state.counters["cpu_percent"] = percent;
        state.counters["cpu_ms"] = cpuSeconds * 1000;
        state.counters["wakeups_per_s"] = switches / seconds;
        state.counters["goal_percent"] = 0.1;
        state.SetLabel(percent <= 0.1 ? "goal met" : "GOAL MISSED");
    }
}

// --- Exit ------------------------------------------------------------------------------------

enum class ExitCase {
    Answering,        // the keyboard attached and answering
    SlowKeyboard,     // every answer delayed by 900 ms ("fault latency 900")
    KeyboardGone,     // the keyboard ended just before "/Kill"
    SlowWhileReading  // answers delayed by 900 ms from the start, "/Kill" right after start-up
};

// How the exit is asked for: by starting "keyvane /Kill" (what a user or a script does), or by
// handing the running instance the exit request directly, as "/Kill" does once it has started.
enum class ExitAsk { KillCommand, ExitRequest };

void BM_Exit(benchmark::State& state, ExitCase which, ExitAsk ask) {
    std::vector<double> exitMs, killCommandMs;
    for (auto _ : state) {
        TrayScene scene;
        if (which == ExitCase::SlowWhileReading) {
            scene.keyboard = scene.desk.plugKeyboard();
            scene.desk.keyboardCtl({"fault", "latency", "900"});
            LogWatch watch(scene.desk.logFile());
            scene.app = scene.desk.run("keyvane", {"/Start"});
            if (!watch.waitFor("initialised")) {
                state.SkipWithError("keyvane did not start");
                return;
            }
        } else if (!scene.start(0.5)) {
            state.SkipWithError("keyvane did not settle hidden in the tray with the keyboard");
            return;
        }
        if (which == ExitCase::SlowKeyboard && !scene.desk.keyboardCtl({"fault", "latency", "900"})) {
            state.SkipWithError("the keyboard refused \"fault latency 900\"");
            return;
        }
        if (which == ExitCase::KeyboardGone) scene.keyboard->signal(SIGTERM);

        const auto sent = Clock::now();
        std::unique_ptr<ChildProcess> kill;
        std::thread request;
        if (ask == ExitAsk::KillCommand) {
            kill = scene.desk.run("keyvane", {"/Kill"});
        } else {
            request = std::thread([&scene] {
                keyvane::SingleInstance other(scene.desk.path("run"), kInstanceName);
                other.notify({keyvane::MSG_KILL, keyvane::CODE_KILL});
            });
        }
        const auto end = WaitForEnd(*scene.app, std::chrono::seconds(30));
        if (request.joinable()) request.join();
        if (kill) {
            if (const auto killEnd = WaitForEnd(*kill, std::chrono::seconds(30))) {
                killCommandMs.push_back(Ms(*killEnd - sent));
            }
        }
        if (!end) {
            state.SkipWithError("keyvane did not end within 30 s of the exit request");
            return;
        }
        const double ms = Ms(*end - sent);
        exitMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
        scene.app.reset();
    }
    const double median = Median(exitMs);
    state.counters["exit_ms"] = median;
    state.counters["max_exit_ms"] = exitMs.empty() ? 0 : *std::max_element(exitMs.begin(), exitMs.end());
    if (!killCommandMs.empty()) state.counters["kill_cmd_ms"] = Median(killCommandMs);
    state.counters["goal_ms"] = 1000;
    state.SetLabel(!exitMs.empty() && *std::max_element(exitMs.begin(), exitMs.end()) <= 1000 ? "goal met"
                                                                                                 : "GOAL MISSED");
}

// Takes --name=value flags of this program out of argv.
void ParseOwnFlags(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            const std::string prefix = std::string("--") + name + "=";
            return arg.rfind(prefix, 0) == 0 ? argv[i] + prefix.size() : nullptr;
        };
        if (const char* v = value("startup_runs")) {
            options.startupRuns = std::max(1, std::atoi(v));
        } else if (const char* v2 = value("exit_runs")) {
            options.exitRuns = std::max(1, std::atoi(v2));
        } else if (const char* v3 = value("settle_seconds")) {
            options.settleSeconds = std::atof(v3);
        } else if (const char* v4 = value("idle_seconds")) {
            options.idleSeconds = std::max(0.1, std::atof(v4));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ParseOwnFlags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    benchmark::RegisterBenchmark("Startup/KeyvaneVersusEmptyQtWindow", BM_Startup)
        ->Iterations(options.startupRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TrayOpen/KeyvaneVersusEmptyQtWindow", BM_TrayOpen)
        ->Iterations(options.startupRuns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TrayMemory", BM_TrayMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TrayIdleCpu", BM_TrayIdleCpu)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    for (auto [askName, ask] : {std::pair{"KillCommand", ExitAsk::KillCommand},
                                std::pair{"ExitRequest", ExitAsk::ExitRequest}}) {
        for (auto [caseName, which] : {std::pair{"KeyboardAnswering", ExitCase::Answering},
                                       std::pair{"KeyboardSlow900ms", ExitCase::SlowKeyboard},
                                       std::pair{"KeyboardJustGone", ExitCase::KeyboardGone},
                                       std::pair{"KeyboardSlowRightAfterStart", ExitCase::SlowWhileReading}}) {
            const std::string name = std::string("Exit/") + askName + "/" + caseName;
            benchmark::RegisterBenchmark(name.c_str(), BM_Exit, which, ask)
                ->Iterations(options.exitRuns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
