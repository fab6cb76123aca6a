#pragma once
// Pictures of the main window and two of its dialogs, for the help pages: with KEYVANE_SCREENSHOTS
// naming a folder, the first showing of the window writes main.png there, then opens the key
// dialog of G1 (composite.png) and About (about.png), and ends the program. The build makes them
// offscreen against a virtual keyboard, in each language.
#include <QString>
#include <functional>

class QWidget;

namespace keyvane {

struct ScreenshotSteps {
    std::function<void()> openKeyEditor;  // runs the key dialog modally
    std::function<QWidget*()> openAbout;  // shows About and gives it
    std::function<void()> exit;
};

// The folder KEYVANE_SCREENSHOTS names; empty when it is not set.
QString ScreenshotSeriesFolder();

// Writes the pictures one after another, each once the window it shows has settled.
void WriteScreenshotSeries(QWidget* main, const QString& folder, ScreenshotSteps steps);

}  // namespace keyvane
