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
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log_watch.h"
#include "platform/single_instance.h"
#include "platform/window_messages.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using keyvane::bench::LogWatch;
using keyvane::test::ChildProcess;
using keyvane::test::TempFolder;
using Clock = std::chrono::steady_clock;

const std::string kProgramDir = KEYVANE_PROGRAM_DIR;
// The running instance's lock and socket name (src/app).
constexpr const char* kInstanceName = "QM72T30B";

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

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for the end of a child process through a pidfd, so that the moment of its end is seen
// at once; returns the time it ended, or nullopt after timeout.
std::optional<Clock::time_point> WaitForEnd(ChildProcess& child, std::chrono::milliseconds timeout) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0));
    if (pidfd < 0) return std::nullopt;
    pollfd p{pidfd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
    const auto end = Clock::now();
    ::close(pidfd);
    if (!ended) return std::nullopt;
    child.wait();
    return end;
}

// The private folders of one keyvane user, and the processes started in them.
class Desk {
public:
    Desk() {
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::chmod((root_ / "run").c_str(), 0700);
        fs::create_directories(root_ / "vkbd");
        fs::permissions(root_ / "vkbd", fs::perms::owner_all, fs::perm_options::replace);
    }
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;
    // keyvane starts the companion daemon, which outlives it (one per runtime folder): the one of
    // this desk ends with it. Its lock file names it.
    ~Desk() {
        const pid_t daemon = std::atoi(ReadFile(root_ / "run" / "keywarden.lock").c_str());
        std::error_code ec;
        const auto exe = fs::read_symlink("/proc/" + std::to_string(daemon) + "/exe", ec);
        if (daemon > 0 && !ec && exe == fs::path(kProgramDir) / "KeyWarden") ::kill(daemon, SIGTERM);
    }

    std::vector<std::string> env() const {
        return {"XDG_RUNTIME_DIR=" + (root_ / "run").string(),
                "XDG_CONFIG_HOME=" + (root_ / "cfg").string(),
                "XDG_DATA_HOME=" + (root_ / "data").string(),
                "KEYVANE_AUTOMATION_LOG=" + logFile().string(),
                "EMPTY_QT_WINDOW_LOG=" + (root_ / "empty.log").string(),
                "USBGATE_BACKENDS=virtual",
                "USBGATE_VIRTUAL_DIR=" + (root_ / "vkbd").string(),
                "LANG=en_US.UTF-8",
                "LC_ALL=",
                "QT_QPA_PLATFORM=offscreen"};
    }
    fs::path logFile() const { return root_ / "automation.log"; }
    fs::path path(const char* name) const { return root_ / name; }
    void clearLogs() const {
        std::error_code ec;
        fs::remove(logFile(), ec);
        fs::remove(root_ / "empty.log", ec);
    }

    std::unique_ptr<ChildProcess> run(const std::string& program, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), kProgramDir + "/" + program);
        return std::make_unique<ChildProcess>(std::move(args), env());
    }
    // The same with the program's output thrown away (the keyboard's messages would break up the
    // benchmark's table); the shell replaces itself with the program, so the pid is the program's.
    std::unique_ptr<ChildProcess> runQuiet(const std::string& program, std::vector<std::string> args = {}) const {
        args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1", kProgramDir + "/" + program});
        return std::make_unique<ChildProcess>(std::move(args), env());
    }

    // A virtual keyboard, plugged in once its socket is there.
    std::unique_ptr<ChildProcess> plugKeyboard() const {
        auto kb = runQuiet("keyvane-vkbd", {"--dir", (root_ / "vkbd").string(), "--state", (root_ / "kb.json").string()});
        keyvane::test::WaitUntil([&] { return fs::exists(root_ / "vkbd" / "vkbd0.sock"); });
        return kb;
    }

    // keyvane-vkbd ... ctl COMMAND... on the running keyboard.
    bool keyboardCtl(std::vector<std::string> command) const {
        std::vector<std::string> args{"--dir", (root_ / "vkbd").string(), "ctl"};
        args.insert(args.end(), command.begin(), command.end());
        return runQuiet("keyvane-vkbd", args)->wait() == 0;
    }

private:
    TempFolder root_;
};

void SleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Ends a keyvane that the benchmark is done with.
void Stop(ChildProcess& app) {
    app.signal(SIGTERM);
    if (!app.wait(std::chrono::seconds(5))) app.signal(SIGKILL);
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

// A keyboard, and keyvane started as at log-in ("/Start": stays hidden), settled in the tray.
struct TrayScene {
    Desk desk;
    std::unique_ptr<ChildProcess> keyboard;
    std::unique_ptr<ChildProcess> app;

    bool start(double settleSeconds) {
        keyboard = desk.plugKeyboard();
        LogWatch watch(desk.logFile());
        app = desk.run("keyvane", {"/Start"});
        if (!watch.waitFor("tray 141")) return false;
        SleepSeconds(settleSeconds);
        return !watch.has("shown");
    }
    ~TrayScene() {
        if (app) Stop(*app);
    }
};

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

// Kilobytes of a "Name:   123 kB" line of /proc/PID/status.
double StatusKb(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::atof(line.c_str() + name.size() + 1);
    }
    return -1;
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

// utime + stime of the whole process (every thread), in clock ticks.
long CpuTicks(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the command name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// Context switches of every thread of the process: how often it wakes.
double ContextSwitches(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::atof(line.c_str() + line.find(':') + 1);
            }
        }
    }
    return total;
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
