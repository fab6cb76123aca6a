// The main window's Apply and profile buttons, as a user clicks them, against a keyvane-vkbd
// process that answers every report after 1 ms (through libUsbGate.so, offscreen). The floor is
// what the keyboard's latency alone costs: one millisecond per report the keyboard received
// (counted from its trace), plus the pause before an upload's session is closed.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QThread>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/keyvane_dlg.h"
#include "app/qt_ui_bridge.h"
#include "controls/png_button.h"
#include "helper_process.h"
#include "device/command_set.h"
#include "device/device_state.h"
#include "device/presence.h"
#include "device/transport.h"
#include "device/usbgate_binding.h"
#include "model/working_config.h"
#include "platform/window_messages.h"

namespace {

namespace fs = std::filesystem;
using namespace keyvane;
using bench::Spawn;
using Clock = std::chrono::steady_clock;

// Lets the window run for ms (the busy indicator's worker ends, queued calls run).
void Settle(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
}

// A keyboard process answering after 1 ms, its memory and trace in a RAM folder where there is
// one, and the main window reading it as at a connection.
class Setup {
public:
    Setup() {
        std::error_code ec;
        const fs::path ram = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder_ = fs::temp_directory_path() / ("keyvane-window-bench-" + std::to_string(getpid()));
        state_ = ram / (folder_.filename().string() + ".json");
        trace_ = ram / (folder_.filename().string() + ".trace");
        fs::create_directories(folder_ / "virtual");
        fs::permissions(folder_ / "virtual", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(folder_ / "data");
        fs::create_directories(folder_ / "config");
        setenv("USBGATE_BACKENDS", "virtual", 1);
        setenv("USBGATE_VIRTUAL_DIR", (folder_ / "virtual").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        const std::string vkbd = (fs::path(KEYVANE_PROGRAM_DIR) / "keyvane-vkbd").string();
        const std::string dir = (folder_ / "virtual").string();
        keyboard_ = Spawn({vkbd, "--dir", dir, "--state", state_.string(), "--trace", trace_.string()}, false);
        if (BindUsbGate(KEYVANE_PROGRAM_DIR) != BindResult::Bound) return;
        for (int i = 0; i < 400 && DeviceCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Device().connectedCount = DeviceCount();
        Device().suppressAutoShow = 1;
        StartDeviceLink();
        Spawn({vkbd, "--dir", dir, "ctl", "fault", "latency", "1"}, true);
        dlg_ = std::make_unique<CKeyvaneDlg>();
        SetUi(dlg_->bridge());
        dlg_->bridge()->setBoxAnswerer([](const std::string&, MessageBoxStyle) { return IDYES; });
        dlg_->OnInitHidden();
        dlg_->handleMessage(MSG_PROFILE, CODE_PROFILE, 0);
        dlg_->show();
        Settle(50);
        ready_ = Device().activeProfile.load() >= 0;
    }
    ~Setup() {
        if (dlg_) {
            Settle(250);
            dlg_->ShutdownSequence();
            SetUi(nullptr);
            dlg_.reset();
        }
        StopDeviceLink();
        if (keyboard_ > 0) {
            kill(keyboard_, SIGTERM);
            int status;
            waitpid(keyboard_, &status, 0);
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove(state_, ec);
        fs::remove(trace_, ec);
    }
    bool ready() const { return ready_; }
    CKeyvaneDlg& dlg() { return *dlg_; }
    QAbstractButton* button(int id) { return dlg_->button(id); }

    // Reports the keyboard has received so far.
    size_t reportsReceived() const {
        std::ifstream in(trace_);
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("> CTRL", 0) == 0) ++n;
        return n;
    }

private:
    fs::path folder_, state_, trace_;
    pid_t keyboard_ = -1;
    std::unique_ptr<CKeyvaneDlg> dlg_;
    bool ready_ = false;
};

// One keyboard and one window for every benchmark of the run (the library binds once).
std::unique_ptr<Setup> shared;
Setup& Shared() {
    if (!shared) shared = std::make_unique<Setup>();
    return *shared;
}

// Records when a button becomes disabled.
class DisabledAt : public QObject {
public:
    explicit DisabledAt(QWidget* button) : button_(button) { button->installEventFilter(this); }
    ~DisabledAt() override { button_->removeEventFilter(this); }
    Clock::time_point when{};

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !button_->isEnabled()) when = Clock::now();
        return false;
    }

private:
    QWidget* button_;
};

void Report(benchmark::State& state, double totalMs, size_t reports, double pausesMs) {
    const double iterations = static_cast<double>(state.iterations());
    const double floorMs = static_cast<double>(reports) / iterations + pausesMs;
    const double meanMs = totalMs / iterations;
    state.counters["exchanges"] = static_cast<double>(reports) / iterations;
    state.counters["floor_ms"] = floorMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["x_floor"] = meanMs / floorMs;
    state.SetLabel(meanMs <= 1.10 * floorMs ? "goal met" : "GOAL MISSED");
}

// Apply with key A reassigned or given back, from the click until Apply is disabled: the
// profile cache file saved and the active profile's key action table and the macro memory
// written. The busy indicator's worker ends between runs.
void BM_Apply(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.ready()) {
        state.SkipWithError("the keyboard could not be read");
        return;
    }
    QAbstractButton* apply = setup.button(1006);
    DisabledAt disabled(apply);
    double totalMs = 0;
    size_t reports = 0;
    int failures = 0;
    bool assigned = false;
    for (auto _ : state) {
        {
            std::lock_guard lock(workingLock);
            KeyEntry& a = Working().image->entries[EntryIndex(Device().activeProfile.load(), 0x1E)];
            assigned = !assigned;
            a.kind = assigned ? KindKey : KindDefault;
            a.value = assigned ? 0x30 : 0;
        }
        setup.dlg().ConfigurationChanged();
        const size_t before = setup.reportsReceived();
        const auto start = Clock::now();
        disabled.when = {};
        apply->click();
        if (apply->isEnabled() || disabled.when == Clock::time_point{}) ++failures;
        const std::chrono::duration<double, std::milli> took = disabled.when - start;
        state.SetIterationTime(took.count() / 1000);
        totalMs += took.count();
        reports += setup.reportsReceived() - before;
        Settle(250);
    }
    if (failures) state.SkipWithError("an Apply failed");
    Report(state, totalMs, reports, kCloseSessionDelayMs);
}
BENCHMARK(BM_Apply)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

// A profile button with nothing unsaved, from the click until the switch is shown: the keyboard
// told its new active profile and the keys redrawn.
void BM_ProfileButton(benchmark::State& state) {
    Setup& setup = Shared();
    if (!setup.ready()) {
        state.SkipWithError("the keyboard could not be read");
        return;
    }
    double totalMs = 0;
    size_t reports = 0;
    int failures = 0;
    int k = Device().activeProfile.load();
    for (auto _ : state) {
        k = (k + 1) % 3;
        const size_t before = setup.reportsReceived();
        const auto start = Clock::now();
        setup.button(1135 + k)->click();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        state.SetIterationTime(took.count() / 1000);
        totalMs += took.count();
        if (Device().activeProfile.load() != k) ++failures;
        reports += setup.reportsReceived() - before;
        Settle(20);
    }
    if (failures) state.SkipWithError("a switch failed");
    // The new profile's lighting is read in a session of its own, closed after its pause.
    Report(state, totalMs, reports, kCloseSessionDelayMs);
}
BENCHMARK(BM_ProfileButton)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    shared.reset();
    benchmark::Shutdown();
    return 0;
}
