// Recording a macro on a display: the composite key dialog's macro page records with the
// record-delays option on while this program sends key presses and releases 120 ms apart through
// the X server's test extension, from a thread of its own and a connection of its own. Each
// recorded delay is compared with the gap between the two sends around it (each send is done once
// the X server has answered for it). The goal: the median difference at most 2 ms. Starts an Xvfb
// of its own unless DISPLAY is set.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "main_window_setup.h"
#include "support/xvfb_display.h"
#include "ui/composite_dlg.h"
#include "ui/composite_macro_page.h"
#include "ui/control_ids/composite.h"
#include "xtest_keys.h"

namespace {

using namespace keyvane;
using bench::Clock;

constexpr int kGapMs = 120;
constexpr int kEvents = 40;  // presses and releases of one recording

// One recording in the composite dialog opened for key A: the differences |recorded - sent| of
// its delays, nothing when the dialog did not record every event.
std::optional<std::vector<double>> RecordOnce(QWidget* owner) {
    std::optional<std::vector<double>> result;
    QTimer::singleShot(0, [&result] {
        Keyvane_DlgComposite* dialog = OpenCompositeDialogInstance();
        bench::Settle(200);  // shown on the display: a keyboard grab can be had
        auto* macroPage = qobject_cast<QAbstractButton*>(dialog->Control(composite_ids::kMacroPageButton));
        auto* add = qobject_cast<QAbstractButton*>(dialog->Control(composite_ids::kAddMacro));
        auto* delays = qobject_cast<QCheckBox*>(dialog->Control(composite_ids::kRecordDelays));
        auto* page = dialog->findChild<CompositeMacroPage*>();
        if (!macroPage || !add || !delays || !page) {
            CloseCompositeDialog();
            return;
        }
        macroPage->click();
        add->click();
        if (!delays->isChecked()) delays->click();
        page->startRecording();
        bench::Settle(100);

        std::atomic<bool> done = false;
        std::vector<Clock::time_point> sent;
        std::thread sender([&] {
            sent = bench::SendKeyEvents(kEvents, kGapMs);
            done = true;
        });
        while (!done) bench::Settle(5);
        sender.join();
        bench::Settle(100);  // the last events reach the dialog
        page->stopRecording();

        const MacroRecord* macro = page->editor().At(page->editor().Count() - 1);
        if (macro && sent.size() == kEvents && macro->actionCount == kEvents) {
            std::vector<double> diffs;
            // The last action waits 0: no event came after it.
            for (int i = 0; i + 1 < kEvents; ++i) {
                const double gap = std::chrono::duration<double, std::milli>(sent[i + 1] - sent[i]).count();
                diffs.push_back(std::abs(static_cast<double>(macro->actions[i].delay) - gap));
            }
            result = diffs;
        }
        CloseCompositeDialog();
    });
    const auto [control, slot] = bench::KeyAButton();
    OpenCompositeDialog(owner, slot, control);
    return result;
}

void BM_MacroRecordingDelays(benchmark::State& state) {
    bench::Setup& setup = bench::Shared();
    if (!setup.ready()) {
        state.SkipWithError("the keyboard could not be read");
        return;
    }
    std::vector<double> diffs;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto run = RecordOnce(&setup.dlg());
        if (!run) {
            state.SkipWithError("the macro page did not record every key event");
            return;
        }
        diffs.insert(diffs.end(), run->begin(), run->end());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double median = bench::Median(diffs);
    state.counters["gaps"] = static_cast<double>(diffs.size());
    state.counters["median_diff_ms"] = median;
    state.counters["max_diff_ms"] = diffs.empty() ? 0 : *std::max_element(diffs.begin(), diffs.end());
    state.counters["goal_ms"] = 2;
    state.SetLabel(median <= 2 ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_MacroRecordingDelays)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// An X server of the benchmark's own (Xvfb, on a display number it picks) unless DISPLAY names one.
class OwnDisplay {
  public:
    OwnDisplay() {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) return;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        ::fcntl(fds[1], F_SETFD, 0);
        pid_ = bench::Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                             "1600x1000x24", "-nolisten", "tcp"},
                            false);
        ::close(fds[1]);
        const std::string number = test::ReadDisplayNumber(fds[0]);
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~OwnDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    OwnDisplay display;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        fprintf(stderr, "no display: Xvfb did not start\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return bench::RunScreenBenchmarks(argc, argv);
}
