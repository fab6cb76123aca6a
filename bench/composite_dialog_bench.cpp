// Opening the composite key dialog for key A from the main window (offscreen, against a
// keyvane-vkbd process), until the dialog has been painted and waits for a key; run by run beside
// an empty dialog of the same size shown in the same process until its first painting. The
// goal: the composite dialog's median at most 3 times the empty one's. Run it on a display.
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "main_window_setup.h"
#include "ui/composite_dlg.h"

namespace {

using namespace keyvane;
using bench::Clock;

// Ends a modal dialog once its first painting is over: the first paint event of any widget of a
// dialog of the watched class posts a zero timer, which runs after the whole painting. The time
// the timer ran is when the dialog was on the screen.
class FirstPainting : public QObject {
public:
    FirstPainting(const char* className, std::function<void()> close)
        : className_(className), close_(std::move(close)) {
        qApp->installEventFilter(this);
    }
    ~FirstPainting() override { qApp->removeEventFilter(this); }
    std::optional<Clock::time_point> painted;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || seen_ || !object->isWidgetType()) return false;
        if (!static_cast<QWidget*>(object)->window()->inherits(className_)) return false;
        seen_ = true;
        QTimer::singleShot(0, this, [this] {
            painted = Clock::now();
            close_();
        });
        return false;
    }

private:
    const char* className_;
    std::function<void()> close_;
    bool seen_ = false;
};

std::optional<double> TimeEmptyDialog(QWidget* owner, QSize size) {
    QDialog empty(owner);
    empty.setObjectName("EmptyYardstick");
    empty.resize(size);
    FirstPainting watch("QDialog", [&empty] { empty.reject(); });
    const auto start = Clock::now();
    empty.exec();
    if (!watch.painted) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*watch.painted - start).count();
}

std::optional<double> TimeCompositeDialog(QWidget* owner, QSize* size) {
    const auto [control, slot] = bench::KeyAButton();
    FirstPainting watch("keyvane::Keyvane_DlgComposite", [size] {
        if (Keyvane_DlgComposite* dialog = OpenCompositeDialogInstance()) {
            *size = dialog->size();
            CloseCompositeDialog();
        }
    });
    const auto start = Clock::now();
    OpenCompositeDialog(owner, slot, control);
    if (!watch.painted) return std::nullopt;
    return std::chrono::duration<double, std::milli>(*watch.painted - start).count();
}

void BM_CompositeDialogOpen(benchmark::State& state) {
    bench::Setup& setup = bench::Shared();
    if (!setup.ready()) {
        state.SkipWithError("the keyboard could not be read");
        return;
    }
    QSize size;
    // An untimed first opening: the skin's files come into the page cache.
    if (!TimeCompositeDialog(&setup.dlg(), &size)) {
        state.SkipWithError("the composite key dialog was not painted");
        return;
    }
    std::vector<double> empty, composite;
    for (auto _ : state) {
        const auto e = TimeEmptyDialog(&setup.dlg(), size);
        const auto c = TimeCompositeDialog(&setup.dlg(), &size);
        if (!e || !c) {
            state.SkipWithError(!e ? "the empty dialog was not painted" : "the composite key dialog was not painted");
            return;
        }
        empty.push_back(*e);
        composite.push_back(*c);
        state.SetIterationTime(*c / 1000);
        bench::Settle(20);
    }
    const double emptyMedian = bench::Median(empty), median = bench::Median(composite);
    state.counters["empty_ms"] = emptyMedian;
    state.counters["open_ms"] = median;
    state.counters["ratio"] = median / emptyMedian;
    state.counters["goal_ratio"] = 3;
    state.SetLabel(median <= 3 * emptyMedian ? "goal met" : "GOAL MISSED");
}
BENCHMARK(BM_CompositeDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // Shown on a display (xvfb-run will do) the yardstick is a window the X server maps; offscreen
    // an empty dialog costs almost nothing and the ratio says little.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return bench::RunScreenBenchmarks(argc, argv);
}
