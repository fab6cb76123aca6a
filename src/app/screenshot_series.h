#pragma once
// Pictures of the main window and its dialogs, for the help pages: with KEYVANE_SCREENSHOTS
// naming a folder, the first showing of the window writes main.png there, then opens each dialog
// in turn, pictures it (NAME.png) and closes it, and ends the program. The build makes them
// offscreen against a virtual keyboard, in each language.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace keyvane {

// One picture: open shows the window (it may run it modally until close is called), window gives
// it once it has settled, close ends it.
struct ScreenshotStep {
    QString name;
    std::function<void()> open;
    std::function<QWidget*()> window;
    std::function<void()> close;
};

// The folder KEYVANE_SCREENSHOTS names; empty when it is not set.
QString ScreenshotSeriesFolder();

// Writes the pictures one after another, each once the window it shows has settled, then calls
// done.
void WriteScreenshotSeries(QWidget* main, const QString& folder, std::vector<ScreenshotStep> steps,
                           std::function<void()> done);

}  // namespace keyvane
