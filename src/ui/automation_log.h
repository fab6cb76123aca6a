#pragma once
// A line-per-event record of what the user would see (message boxes, the window shown or hidden,
// the tray picture, the end of the program), written when KEYVANE_AUTOMATION_LOG names a file.
// End-to-end tests and scripted runs read it; while it is on, message boxes are answered at once
// with their default button instead of waiting for a person, unless KEYVANE_AUTOMATION_SHOW_BOXES
// is "1": then they are shown and wait for an answer typed or clicked on the desktop.
#include <string>

namespace keyvane {

bool AutomationLogEnabled();
// Whether message boxes are answered at once with their default button (see above).
bool AutomationAnswersBoxes();
void AutomationLog(const std::string& line);

}  // namespace keyvane
