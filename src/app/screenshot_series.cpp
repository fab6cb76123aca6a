#include "app/screenshot_series.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/automation_log.h"
#include "ui/composite_dlg.h"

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

void WriteScreenshotSeries(QWidget* main, const QString& folder, ScreenshotSteps steps) {
    QTimer::singleShot(kSettleMs, main, [main, folder, steps] {
        Save(main, folder + "/main.png");
        // The key dialog is modal: it is pictured and closed from a timer while it runs.
        QTimer::singleShot(kSettleMs, main, [folder] {
            Save(OpenCompositeDialogInstance(), folder + "/composite.png");
            CloseCompositeDialog();
        });
        steps.openKeyEditor();
        QPointer<QWidget> about = steps.openAbout();
        QTimer::singleShot(kSettleMs, main, [about, folder, steps] {
            Save(about, folder + "/about.png");
            steps.exit();
        });
    });
}

}  // namespace keyvane
