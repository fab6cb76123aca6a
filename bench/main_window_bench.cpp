// The main window's Apply and profile buttons, as a user clicks them, against a keyvane-vkbd
// process that answers every report after 1 ms (through libUsbGate.so, offscreen). The floor is
// what the keyboard's latency alone costs: one millisecond per report the keyboard received
// (counted from its trace), plus the pause before an upload's session is closed.
#include <QEvent>
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/png_button.h"
#include "device/command_set.h"
#include "model/working_config.h"
#include "ui/control_ids/main.h"
#include "ui/key_panel.h"
#include "main_window_setup.h"

namespace {

using namespace keyvane;
using bench::Clock;
using bench::Median;
using bench::Settle;
using bench::Setup;
using bench::Shared;
using bench::shared;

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

// The goal is judged on the mean; the median is shown beside it, as a mean of a hundred runs of
// a few milliseconds moves with every stall the machine's other work causes.
void Report(benchmark::State& state, const std::vector<double>& timesMs, size_t reports, double pausesMs) {
    const double iterations = static_cast<double>(state.iterations());
    const double floorMs = static_cast<double>(reports) / iterations + pausesMs;
    double totalMs = 0;
    for (double t : timesMs) totalMs += t;
    const double meanMs = totalMs / iterations;
    state.counters["exchanges"] = static_cast<double>(reports) / iterations;
    state.counters["floor_ms"] = floorMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["x_floor"] = meanMs / floorMs;
    state.counters["x_floor_median"] = Median(timesMs) / floorMs;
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
    QAbstractButton* apply = setup.button(main_ids::kApply);
    DisabledAt disabled(apply);
    std::vector<double> timesMs;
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
        setup.dlg().keyPanel()->ConfigurationChanged();
        const size_t before = setup.reportsReceived();
        const auto start = Clock::now();
        disabled.when = {};
        apply->click();
        if (apply->isEnabled() || disabled.when == Clock::time_point{}) ++failures;
        const std::chrono::duration<double, std::milli> took = disabled.when - start;
        state.SetIterationTime(took.count() / 1000);
        timesMs.push_back(took.count());
        reports += setup.reportsReceived() - before;
        Settle(250);
    }
    if (failures) state.SkipWithError("an Apply failed");
    Report(state, timesMs, reports, kCloseSessionDelayMs);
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
    std::vector<double> timesMs;
    size_t reports = 0;
    int failures = 0;
    int k = Device().activeProfile.load();
    for (auto _ : state) {
        k = (k + 1) % 3;
        const size_t before = setup.reportsReceived();
        const auto start = Clock::now();
        setup.button(main_ids::kProfile1 + k)->click();
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        state.SetIterationTime(took.count() / 1000);
        timesMs.push_back(took.count());
        if (Device().activeProfile.load() != k) ++failures;
        reports += setup.reportsReceived() - before;
        Settle(20);
    }
    if (failures) state.SkipWithError("a switch failed");
    // The new profile's lighting is read in a session of its own, closed after its pause.
    Report(state, timesMs, reports, kCloseSessionDelayMs);
}
BENCHMARK(BM_ProfileButton)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return keyvane::bench::RunScreenBenchmarks(argc, argv);
}
