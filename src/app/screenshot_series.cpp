#include "app/screenshot_series.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/automation_log.h"

namespace keyvane {

namespace {

// Long enough for a window to be laid out and painted once.
constexpr int kSettleMs = 300;

void Save(QWidget* window, const QString& file) {
    const bool saved = window && window->grab().save(file);
    AutomationLog((saved ? "screenshot " : "screenshot failed ") + file.toStdString());
    if (!saved) std::fprintf(stderr, "keyvane: could not write %s\n", file.toLocal8Bit().constData());
}

}  // namespace

QString ScreenshotSeriesFolder() {
    const char* folder = std::getenv("KEYVANE_SCREENSHOTS");
    return folder ? QString::fromLocal8Bit(folder) : QString();
}

namespace {

// Step index of steps, then the next one from the event loop (a modal step's own loop may still
// be ending).
void RunStep(QWidget* main, const QString& folder, std::shared_ptr<const std::vector<ScreenshotStep>> steps,
             size_t index, std::function<void()> done) {
    if (index >= steps->size()) {
        done();
        return;
    }
    const ScreenshotStep& step = (*steps)[index];
    QTimer::singleShot(kSettleMs, main, [main, folder, steps, index, done] {
        const ScreenshotStep& settled = (*steps)[index];
        Save(settled.window(), folder + "/" + settled.name + ".png");
        if (settled.close) settled.close();
        QTimer::singleShot(0, main, [main, folder, steps, index, done] { RunStep(main, folder, steps, index + 1, done); });
    });
    if (step.open) step.open();
}

}  // namespace

void WriteScreenshotSeries(QWidget* main, const QString& folder, std::vector<ScreenshotStep> steps,
                           std::function<void()> done) {
    RunStep(main, folder, std::make_shared<const std::vector<ScreenshotStep>>(std::move(steps)), 0, std::move(done));
}

}  // namespace keyvane
